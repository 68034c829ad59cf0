// The real-time clock chip: writing a date text into its seven registers, reading them back.
#include <array>
#include <string>

#include "board/board.h"
#include "node/devices/date_ctime.h"
#include "node/devices/registres_horloge.h"
#include "node/devices/tobin.h"
#include "node/quento.h"

namespace {

// Register 3 holds 1 (Monday) to 7 (Sunday); index 0 stands for any other value.
constexpr std::array<const char*, 8> noms_jours{
    "", "Lundi", "mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche",
};

constexpr int echec_lecture = -1;

}  // namespace

void Quento::ecriture_RTC(int horloge, std::string date) {
    // Not a date (a failed transfer, a truncated text): the clock keeps the time it has.
    const auto champs = lire_date_ctime(date);
    if (!champs) {
        return;
    }
    const std::array<int, registre_horloge::nombre> registres{
        bcd_depuis_decimal(champs->secondes),
        bcd_depuis_decimal(champs->minutes),
        bcd_depuis_decimal(champs->heures),
        champs->jour_semaine,
        bcd_depuis_decimal(champs->jour),
        bcd_depuis_decimal(champs->mois),
        bcd_depuis_decimal(champs->annee),
    };
    for (int registre = 0; registre < registre_horloge::nombre; ++registre) {
        wiringPiI2CWriteReg8(horloge, registre, registres[registre]);
    }
}

std::string Quento::recup_date(int horloge) {
    // All seven are read, in order, whatever one of them gives: the chip sees the same bus
    // traffic every time, and a failed read cannot make the next ones go unread.
    std::array<int, registre_horloge::nombre> registres{};
    bool lecture_en_echec = false;
    for (int registre = 0; registre < registre_horloge::nombre; ++registre) {
        registres[registre] = wiringPiI2CReadReg8(horloge, registre);
        lecture_en_echec = lecture_en_echec || registres[registre] == echec_lecture;
    }
    if (lecture_en_echec) {
        return "";
    }

    std::array<int, 8> bits_heures{};
    tobin(registres[registre_horloge::heures], 8, bits_heures.data());
    const int heures = (registres[registre_horloge::heures] & 0x0F) +
                       20 * bits_heures[bit_heures::vingt] + 10 * bits_heures[bit_heures::dix];

    const int numero_jour = registres[registre_horloge::jour_semaine];
    const char* nom_jour =
        numero_jour >= 1 && numero_jour <= 7 ? noms_jours[numero_jour] : noms_jours[0];

    const auto decimal = [&](int registre) {
        return std::to_string(decimal_depuis_bcd(registres[registre]));
    };
    return std::string(nom_jour) + " " + decimal(registre_horloge::jour) + "/" +
           decimal(registre_horloge::mois) + "/" + decimal(registre_horloge::annee) + " " +
           std::to_string(heures) + ":" + decimal(registre_horloge::minutes) + ":" +
           decimal(registre_horloge::secondes);
}
