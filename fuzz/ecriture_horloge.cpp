// Fuzz target: any text handed to the clock writer, as a date transfer or a payload exchange
// would hand it over.
//
// Properties, checked on every input:
// - no crash, no sanitizer report, whatever the length and the bytes (zero and 0xFF included);
// - a text that is no date writes nothing: not one register write in the journal, the chip's
//   registers as they were;
// - a date writes exactly the seven registers, in register order, with the values a second,
//   plain reading of the text gives (fuzz/date_reference.h), and the chip holds them;
// - the writer opens and releases nothing: the one handle of the bench stays the only one.
#include <cstddef>
#include <cstdint>

#include "fuzz/banc_fuzz.h"
#include "fuzz/date_reference.h"
#include "node/quento.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    banc_fuzz banc;
    // A chip that already holds a date, so that a stray write would show in its registers too.
    const horloge_arretee::registres avant{0x07, 0x03, 0x14, 0x01, 0x05, 0x09, 0x16};
    banc.horloge->regler(avant);
    const int horloge = wiringPiI2CSetup(banc_fuzz::adresse_horloge);
    EXIGER(horloge >= 0);

    entree_fuzz entree(donnees, taille);
    const std::string texte = entree.tout();
    Quento().ecriture_RTC(horloge, texte);

    const auto attendues = ecritures_attendues(texte);
    EXIGER(banc.ecritures(banc_fuzz::adresse_horloge) == attendues);
    horloge_arretee::registres apres = avant;
    for (const auto& [registre, valeur] : attendues) {
        apres[static_cast<std::size_t>(registre)] = static_cast<std::uint8_t>(valeur);
    }
    EXIGER(banc.horloge->contenu() == apres);
    EXIGER(banc.carte.descripteurs_ouverts() == 1);
    EXIGER(banc.carte.entrees(genre_entree::ouverture_i2c).size() == 1);

    liberation_i2c(horloge);
    EXIGER(banc.carte.descripteurs_ouverts() == 0);
    return 0;
}
