#include "emulation/capteur_emule.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int registre_temperature = 0x00;
constexpr int lecture_min = -4096;  // -256 degrees
constexpr int lecture_max = 4095;   // 255.9375 degrees
constexpr double unites_par_degre = 16.0;
}  // namespace

void capteur_emule::regler_temperature(double degres) {
    const long lecture = std::lround(degres * unites_par_degre);
    regler_lecture(static_cast<int>(std::clamp<long>(lecture, lecture_min, lecture_max)));
}

int capteur_emule::lire_octet(int registre) {
    return registre == registre_temperature ? (lecture_ >> 5) & 0xFF : -1;
}

int capteur_emule::lire_mot(int registre) {
    if (registre != registre_temperature) {
        return -1;
    }
    const int premier = (lecture_ >> 5) & 0xFF;
    const int second = (lecture_ & 0x1F) << 3;
    return premier | (second << 8);
}

bool capteur_emule::ecrire_octet(int /*registre*/, int /*valeur*/) {
    return false;  // the temperature register is read-only
}
