// Fuzz target: the clock chip's seven registers as the bus delivers them, any byte values, and
// any of the reads failing (the chip not acknowledging), read back into the French date text.
//
// Input: one byte of failures (bits 0-6: the read of that register fails; bit 7: the whole
// address stops answering), then the seven register bytes (missing ones read as 0).
//
// Properties, checked on every input:
// - no crash, no sanitizer report;
// - a failed read, any one of the seven, gives the empty text;
// - otherwise the text is the weekday name (empty outside 1-7), " ", day/month/year, " ",
//   hours:minutes:seconds, in plain decimal, each number decoded with the whole upper nibble as
//   tens and the hours from bits 0-3, 4 (ten) and 5 (twenty), as a second, plain decoding here
//   says;
// - the reader only reads: registers 0 to 6 in order, byte reads only, no register written, no
//   handle opened or left behind.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/banc_fuzz.h"
#include "node/quento.h"

namespace {

// A clock chip whose registers answer, or fail, as the input says.
class horloge_capricieuse final : public peripherique_i2c {
public:
    horloge_capricieuse(std::array<int, 7> registres, std::uint8_t echecs)
        : registres_(registres), echecs_(echecs) {}

    int lire_octet(int registre) override {
        if (registre < 0 || registre >= 7 || (echecs_ >> registre & 1) != 0) {
            return -1;
        }
        return registres_[static_cast<std::size_t>(registre)];
    }
    bool ecrire_octet(int /*registre*/, int /*valeur*/) override { return false; }

private:
    std::array<int, 7> registres_;
    std::uint8_t echecs_;
};

std::string date_attendue(const std::array<int, 7>& r) {
    static const std::array<const char*, 8> noms{"",      "Lundi",    "mardi",  "Mercredi",
                                                 "Jeudi", "Vendredi", "Samedi", "Dimanche"};
    const auto dec = [&](int i) { return std::to_string((r[i] >> 4) * 10 + (r[i] & 0x0F)); };
    const int heures = (r[2] & 0x0F) + ((r[2] >> 5) & 1) * 20 + ((r[2] >> 4) & 1) * 10;
    const char* nom = r[3] >= 1 && r[3] <= 7 ? noms[static_cast<std::size_t>(r[3])] : noms[0];
    return std::string(nom) + " " + dec(4) + "/" + dec(5) + "/" + dec(6) + " " +
           std::to_string(heures) + ":" + dec(1) + ":" + dec(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    entree_fuzz entree(donnees, taille);
    const std::uint8_t echecs = entree.octet();
    std::array<int, 7> registres{};
    for (auto& r : registres) {
        r = entree.octet();
    }

    banc_fuzz banc;
    banc.carte.brancher_i2c(banc_fuzz::adresse_horloge,
                            std::make_shared<horloge_capricieuse>(registres, echecs & 0x7F));
    const bool adresse_muette = (echecs & 0x80) != 0;
    if (adresse_muette) {
        banc.carte.echec_lectures_i2c(banc_fuzz::adresse_horloge);
    }
    const int horloge = wiringPiI2CSetup(banc_fuzz::adresse_horloge);
    EXIGER(horloge >= 0);

    const std::string date = Quento().recup_date(horloge);

    const bool un_echec = adresse_muette || (echecs & 0x7F) != 0;
    EXIGER(un_echec ? date.empty() : date == date_attendue(registres));

    // Registers 0, 1, 2... in order, each once; all seven when none failed.
    const auto lectures = banc.carte.entrees(genre_entree::lecture_registre);
    EXIGER(lectures.size() <= 7);
    EXIGER(un_echec || lectures.size() == 7);
    for (std::size_t i = 0; i < lectures.size(); ++i) {
        EXIGER(lectures[i].registre == static_cast<int>(i));
        EXIGER(lectures[i].poignee == horloge);
    }
    EXIGER(banc.carte.entrees(genre_entree::lecture_mot).empty());
    EXIGER(banc.carte.entrees(genre_entree::ecriture_registre).empty());
    EXIGER(banc.carte.descripteurs_ouverts() == 1);
    liberation_i2c(horloge);
    return 0;
}
