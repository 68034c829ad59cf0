// quento-peripherique --adresse on its board: the module asked for its own address with "D".
#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "tests/banc.h"
#include "peripherique/adresse_module.h"

namespace {

// Calls afficher_adresse_module on a simulated board and checks its status, the address written to
// the first stream and the message written to the second. The port must open before a line is
// driven; 100 ms then let the lines settle, and what the module said meanwhile is dropped before
// "D" goes out. The answer is searched for a whole BTA= line with twelve hexadecimal digits. An
// outcome fills one stream and leaves the other empty.
const std::string sans_reponse =
    "quento-peripherique : le module n'a pas donn\xc3\xa9 son adresse en r\xc3\xa9ponse \xc3\xa0 "
    "\xc2\xab D \xc2\xbb sur /dev/ttyAMA0\n";

class adresse_module_test : public banc {
protected:
    int afficher() { return afficher_adresse_module(sortie, erreurs); }

    // (line, level) of each level driven.
    std::vector<std::pair<int, int>> niveaux() const {
        std::vector<std::pair<int, int>> resultat;
        for (const auto& e : carte.entrees(genre_entree::niveau_broche)) {
            resultat.emplace_back(e.numero, e.valeur);
        }
        return resultat;
    }

    std::ostringstream sortie;
    std::ostringstream erreurs;
};

TEST_F(adresse_module_test, le_module_reveille_en_mode_commande_donne_son_adresse) {
    module.a(millisecondes(20), "CMD\r\n");  // woken by its line: dropped before "D"
    module.quand_recu("D\r", millisecondes(5),
                      "BTA=001EC0A1B2C3\r\nName=RN4020_B2C3\r\nConnected=no\r\nBonded=no\r\n");
    EXPECT_EQ(afficher(), statut_adresse_ecrite);
    EXPECT_EQ(sortie.str(), "001EC0A1B2C3\n");
    EXPECT_EQ(erreurs.str(), "");
    EXPECT_EQ(commandes_et_pauses(), (std::vector<commande_pause>{{"D\r", 0}}));
    EXPECT_EQ(envois().at(0).quand, millisecondes(100));  // after the lines have settled
    EXPECT_EQ(niveaux(), (std::vector<std::pair<int, int>>{{0, 1}, {3, 1}, {2, 0}}));
    EXPECT_EQ(console.sortie(), "");
}

// Twelve digits without a line end are refused, since a thirteenth could still be on its way, and
// thirteen are refused rather than cut to twelve. Lower-case digits come out in upper case. With
// 4000 bytes ahead of the first line end the reading is given up, so the right line behind them is
// not used.
TEST_F(adresse_module_test, seule_une_ligne_bta_entiere_donne_une_adresse) {
    struct cas {
        const char* nom;
        std::string reponse;
        int statut;
        std::string adresse;
    };
    const cas essais[] = {
        {"lower-case digits", "BTA=001ec0a1b2c3\r\n", statut_adresse_ecrite, "001EC0A1B2C3\n"},
        {"after other lines", "AOK\r\nName=x\r\nBTA=00AABBCCDDEE\r\n", statut_adresse_ecrite, "00AABBCCDDEE\n"},
        {"nothing", "", statut_adresse_sans_reponse, ""},
        {"no address line", "ERR\r\n", statut_adresse_sans_reponse, ""},
        {"eleven digits", "BTA=001EC0A1B2C\r\n", statut_adresse_sans_reponse, ""},
        {"thirteen digits", "BTA=001EC0A1B2C3D\r\n", statut_adresse_sans_reponse, ""},
        {"a digit that is not one", "BTA=001EC0A1B2CZ\r\n", statut_adresse_sans_reponse, ""},
        {"cut before its line end", "BTA=001EC0A1B2C3", statut_adresse_sans_reponse, ""},
        {"a line that never ends", std::string(4000, 'x') + "\r\nBTA=001EC0A1B2C3\r\n",
         statut_adresse_sans_reponse, ""},
    };
    for (const cas& essai : essais) {
        SCOPED_TRACE(essai.nom);
        // A bench of its own for each case, so that no reply, journal entry or elapsed time
        // carries over from the one before. The function takes no board as argument, so the bench
        // has to be in place before the call.
        banc_carte autre;
        if (!essai.reponse.empty()) {
            autre.module.quand_recu("D\r", millisecondes(5), essai.reponse);
        }
        std::ostringstream ecrite;
        std::ostringstream dite;
        EXPECT_EQ(afficher_adresse_module(ecrite, dite), essai.statut);
        EXPECT_EQ(ecrite.str(), essai.adresse);
        // An error reply, a damaged address and plain silence give the same message; the text does
        // not tell them apart.
        EXPECT_EQ(dite.str(), essai.statut == statut_adresse_ecrite ? "" : sans_reponse);
    }
}

// The first read that runs out ends the attempt: silence costs the 100 ms of settling plus one
// read delay, not one delay for each byte hoped for.
TEST_F(adresse_module_test, sans_reponse_il_attend_un_delai_de_lecture_et_pas_plus) {
    EXPECT_EQ(afficher(), statut_adresse_sans_reponse);
    EXPECT_EQ(erreurs.str(), sans_reponse);
    EXPECT_EQ(carte.maintenant(), millisecondes(100) + carte_simulee::delai_lecture);
}

// Had the lines been driven before the port was opened, they would have changed under the program
// that still holds it. EBUSY has its own message with the way out; ENOENT gets the general one,
// ended by the system's error text.
TEST_F(adresse_module_test, un_port_tenu_ou_absent_est_dit_sans_rien_envoyer_ni_changer_les_lignes) {
    struct cas {
        const char* nom;
        int erreur;
        std::string message;
    };
    const cas essais[] = {
        {"held by the service", EBUSY,
         "quento-peripherique : le port /dev/ttyAMA0 est tenu par un autre programme, sans doute le "
         "service : systemctl stop quento-peripherique.service, puis recommencez\n"},
        {"missing", ENOENT,
         "quento-peripherique : impossible d'ouvrir le port /dev/ttyAMA0 : No such file or directory\n"},
    };
    for (const cas& essai : essais) {
        SCOPED_TRACE(essai.nom);
        banc_carte autre;
        autre.carte.echec_port_serie(essai.erreur);
        std::ostringstream ecrite;
        std::ostringstream dite;
        EXPECT_EQ(afficher_adresse_module(ecrite, dite), statut_adresse_echec);
        EXPECT_EQ(ecrite.str(), "");
        EXPECT_EQ(dite.str(), essai.message);
        EXPECT_TRUE(autre.carte.entrees(genre_entree::envoi).empty());
        EXPECT_TRUE(autre.carte.entrees(genre_entree::niveau_broche).empty());
    }
}

TEST_F(adresse_module_test, sans_puce_gpio_rien_n_est_envoye) {
    carte.echec_wiringpi(ENODEV);
    EXPECT_EQ(afficher(), statut_adresse_echec);
    EXPECT_EQ(sortie.str(), "");
    EXPECT_EQ(erreurs.str(), "quento-peripherique : impossible d'ouvrir la puce GPIO : No such device\n");
    EXPECT_TRUE(carte.entrees(genre_entree::envoi).empty());
}

}  // namespace
