// Fuzz target: the temperature sensor's word as the bus delivers it, any value, or a failed
// read, turned into the decimal text.
//
// Input: one byte whose bit 0 makes the read fail, then the device's two bytes in the order it
// sends them (missing ones read as 0).
//
// Properties, checked on every input:
// - no crash, no sanitizer report;
// - a failed read gives the empty text;
// - otherwise the text is the 13-bit two's-complement reading (first byte: bits 12-5, top five
//   bits of the second: bits 4-0) times 0.0625, "%f", as a second, plain decoding here says:
//   from "-256.000000" to "255.937500", all bits set being "-0.062500";
// - one word read of register 0, nothing written, no handle opened or left behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/banc_fuzz.h"
#include "node/quento.h"

namespace {

// A sensor that sends the input's two bytes, or does not acknowledge.
class capteur_capricieux final : public peripherique_i2c {
public:
    capteur_capricieux(int premier, int second, bool echec)
        : premier_(premier), second_(second), echec_(echec) {}

    int lire_octet(int registre) override {
        if (echec_ || registre < 0 || registre > 1) {
            return -1;
        }
        return registre == 0 ? premier_ : second_;
    }
    bool ecrire_octet(int /*registre*/, int /*valeur*/) override { return false; }

private:
    int premier_;
    int second_;
    bool echec_;
};

std::string temperature_attendue(int premier, int second) {
    int lecture = (premier << 5) | (second >> 3);
    if (lecture >= 4096) {
        lecture -= 8192;
    }
    char texte[32];
    std::snprintf(texte, sizeof texte, "%f", lecture / 16.0);
    return texte;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    entree_fuzz entree(donnees, taille);
    const bool echec = (entree.octet() & 1) != 0;
    const int premier = entree.octet();
    const int second = entree.octet();

    banc_fuzz banc;
    banc.carte.brancher_i2c(banc_fuzz::adresse_capteur,
                            std::make_shared<capteur_capricieux>(premier, second, echec));
    const int capteur = wiringPiI2CSetup(banc_fuzz::adresse_capteur);
    EXIGER(capteur >= 0);

    const std::string texte = Quento().recup_temp(capteur);

    EXIGER(echec ? texte.empty() : texte == temperature_attendue(premier, second));
    const auto mots = banc.carte.entrees(genre_entree::lecture_mot);
    EXIGER(mots.size() == 1);
    EXIGER(mots[0].registre == 0 && mots[0].poignee == capteur);
    EXIGER(banc.carte.entrees(genre_entree::lecture_registre).empty());
    EXIGER(banc.carte.entrees(genre_entree::ecriture_registre).empty());
    EXIGER(banc.carte.descripteurs_ouverts() == 1);
    liberation_i2c(capteur);
    return 0;
}
