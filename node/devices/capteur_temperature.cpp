// The temperature sensor (I2C 0x48): register 0 holds a 13-bit two's-complement reading in
// sixteenths of a degree, high byte first on the bus.
#include <array>
#include <cstdio>
#include <string>

#include "board/board.h"
#include "node/devices/tobin.h"
#include "node/quento.h"

namespace {

constexpr int registre_temperature = 0x00;
constexpr int echec_lecture = -1;

// The word read puts the device's first byte in bits 0-7 (reading bits 12-5) and its second in
// bits 8-15, of which bits 11-15 carry reading bits 4-0; bits 8-10 are unused.
constexpr int premier_bit_bas = 11;
constexpr int bits_bas = 5;
constexpr int bits_hauts = 8;

constexpr int bit_signe = 1 << 12;     // the reading is 13 bits wide
constexpr int etendue = 1 << 13;
constexpr double degres_par_unite = 0.0625;

}  // namespace

std::string Quento::recup_temp(int capteur) {
    const int mot = wiringPiI2CReadReg16(capteur, registre_temperature);
    if (mot == echec_lecture) {
        return "";
    }
    std::array<int, 16> bits{};
    tobin(mot, 16, bits.data());

    int bas = 0;
    for (int i = 0; i < bits_bas; ++i) {
        bas += bits[premier_bit_bas + i] << i;
    }
    int haut = 0;
    for (int i = 0; i < bits_hauts; ++i) {
        haut += bits[i] << i;
    }
    int compte = haut * (1 << bits_bas) + bas;
    if (compte & bit_signe) {
        compte -= etendue;  // below zero
    }

    const float degres = static_cast<float>(compte * degres_par_unite);
    std::array<char, 32> texte{};
    std::snprintf(texte.data(), texte.size(), "%f", static_cast<double>(degres));
    return texte.data();
}
