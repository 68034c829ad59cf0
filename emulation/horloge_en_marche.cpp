#include "emulation/horloge_en_marche.h"

namespace {

namespace champ {
enum : std::size_t { secondes, minutes, heures, jour_semaine, jour, mois, annee };
}

constexpr instant une_seconde = secondes(1);
constexpr int masque_secondes = 0x7F;  // bit 7 is the oscillator's halt flag on this family
constexpr int masque_heures = 0x3F;    // 24-hour form: bits 0-3 units, bit 4 ten, bit 5 twenty
constexpr int jours_par_semaine = 7;

int decimal(int bcd) { return (bcd >> 4) * 10 + (bcd & 0x0F); }
std::uint8_t bcd(int valeur) { return static_cast<std::uint8_t>((valeur / 10) * 16 + valeur % 10); }

int jours_du_mois(int mois_, int annee_) {
    constexpr std::array<int, 13> longueurs{31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mois_ == 2 && annee_ % 4 == 0) {
        return 29;  // every fourth year within the century, as the chip counts
    }
    return mois_ >= 1 && mois_ <= 12 ? longueurs[static_cast<std::size_t>(mois_)] : 31;
}

}  // namespace

horloge_en_marche::horloge_en_marche(const ordonnanceur& temps, const registres& depart)
    : temps_(temps), registres_(depart), prochaine_seconde_(temps.maintenant() + une_seconde) {}

void horloge_en_marche::rattraper() {
    const instant maintenant = temps_.maintenant();
    if (maintenant < prochaine_seconde_) {
        return;
    }
    const std::int64_t ticks = (maintenant - prochaine_seconde_) / une_seconde + 1;
    prochaine_seconde_ += ticks * une_seconde;

    // Seconds, minutes and hours carry at once; days one by one, for the month lengths.
    const int halt = registres_[champ::secondes] & ~masque_secondes;
    std::int64_t total = decimal(registres_[champ::secondes] & masque_secondes) + ticks;
    total += std::int64_t{60} * decimal(registres_[champ::minutes]);
    total += std::int64_t{3600} * decimal(registres_[champ::heures] & masque_heures);
    std::int64_t nouveaux_jours = total / 86400;
    total %= 86400;
    registres_[champ::secondes] = static_cast<std::uint8_t>(bcd(static_cast<int>(total % 60)) | halt);
    registres_[champ::minutes] = bcd(static_cast<int>(total / 60 % 60));
    registres_[champ::heures] = bcd(static_cast<int>(total / 3600));

    int j = decimal(registres_[champ::jour]);
    int m = decimal(registres_[champ::mois]);
    int a = decimal(registres_[champ::annee]);
    int s = registres_[champ::jour_semaine];
    for (; nouveaux_jours > 0; --nouveaux_jours) {
        s = s % jours_par_semaine + 1;
        if (++j > jours_du_mois(m, a)) {
            j = 1;
            if (++m > 12) {
                m = 1;
                a = (a + 1) % 100;
            }
        }
    }
    registres_[champ::jour] = bcd(j);
    registres_[champ::mois] = bcd(m);
    registres_[champ::annee] = bcd(a);
    registres_[champ::jour_semaine] = static_cast<std::uint8_t>(s);
}

int horloge_en_marche::lire_octet(int registre) {
    if (registre < 0 || registre >= nombre_registres) {
        return -1;
    }
    rattraper();
    return registres_[static_cast<std::size_t>(registre)];
}

bool horloge_en_marche::ecrire_octet(int registre, int valeur) {
    if (registre < 0 || registre >= nombre_registres) {
        return false;
    }
    rattraper();
    registres_[static_cast<std::size_t>(registre)] = static_cast<std::uint8_t>(valeur);
    if (registre == champ::secondes) {
        prochaine_seconde_ = temps_.maintenant() + une_seconde;
    }
    return true;
}

horloge_en_marche::registres horloge_en_marche::contenu() {
    rattraper();
    return registres_;
}
