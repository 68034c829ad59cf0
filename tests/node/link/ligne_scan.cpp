// The scan line reader: each advertiser the module reports, and everything else it may print or
// a line may become on its way (cut, garbled, too long), which must never give an address.
#include <gtest/gtest.h>

#include <string>

#include "node/link/ligne_scan.h"

namespace {

// Feeds single lines to lire_ligne_scan and compares the result with a complete announcement or
// with nothing. A case without an expected value is a line that must be refused, however much of
// it looks right. The table covers the accepted forms and the damaged ones, and a last test pins
// the length limit exactly.
struct cas_ligne {
    const char* nom;
    std::string ligne;
    std::optional<annonce_entendue> attendue;
};

// GoogleTest finds this function by argument type and prints the case's name instead of dumping
// the bytes of the struct.
void PrintTo(const cas_ligne& c, std::ostream* os) { *os << c.nom; }

// Builds the expected value. The name defaults to empty, which is also what a line without a name
// must give.
annonce_entendue annonce(std::string adresse, bool aleatoire, int signal, std::string nom = "") {
    return annonce_entendue{std::move(adresse), aleatoire, signal, std::move(nom)};
}

class ligne_scan_test : public testing::TestWithParam<cas_ligne> {};

TEST_P(ligne_scan_test, lit_l_annonce_entiere_ou_rien) {
    const std::optional<annonce_entendue> lue = lire_ligne_scan(GetParam().ligne);
    // Stops the test when only one side has a value, so the comparisons below never dereference an
    // empty attendue.
    ASSERT_EQ(lue.has_value(), GetParam().attendue.has_value());
    if (lue) {
        EXPECT_EQ(lue->adresse, GetParam().attendue->adresse);
        EXPECT_EQ(lue->aleatoire, GetParam().attendue->aleatoire);
        EXPECT_EQ(lue->signal, GetParam().attendue->signal);
        EXPECT_EQ(lue->nom, GetParam().attendue->nom);
    }
}

// The text before it, "001EC0A1B2C3,0,A,", takes 17 bytes and ",-4F" adds four, so the line comes
// to longueur_max + 4.
const std::string longue(ligne_scan::longueur_max - 17, 'A');  // with the rest, one byte too many

// An accepted line has three to five fields: address, type 0 or 1, an optional name, optional
// services, then the signal. The signal is a minus sign and two hexadecimal digits, so -4F is -79.
// Lower-case addresses come back in upper case. Two lines run together must give nothing, even
// though the text begins with a well-formed address and ends with a well-formed signal.
INSTANTIATE_TEST_SUITE_P(
    cas, ligne_scan_test,
    testing::Values(
        cas_ligne{"public", "001EC0A1B2C3,0,-4F", annonce("001EC0A1B2C3", false, -79)},
        cas_ligne{"aleatoire", "D1E2F3A4B5C6,1,-3C", annonce("D1E2F3A4B5C6", true, -60)},
        cas_ligne{"minuscules", "001ec0a1b2c3,0,-0a", annonce("001EC0A1B2C3", false, -10)},
        cas_ligne{"signal_nul", "001EC0A1B2C3,0,-00", annonce("001EC0A1B2C3", false, 0)},
        cas_ligne{"avec_nom", "001EC0A1B2C3,0,salon,-4F", annonce("001EC0A1B2C3", false, -79, "salon")},
        cas_ligne{"nom_et_services", "001EC0A1B2C3,0,Quento-B2C3,180D,-4F",
                  annonce("001EC0A1B2C3", false, -79, "Quento-B2C3")},
        cas_ligne{"nom_vide_et_services", "001EC0A1B2C3,0,,180D,-4F", annonce("001EC0A1B2C3", false, -79)},
        cas_ligne{"nom_de_20", "001EC0A1B2C3,0,ABCDEFGHIJKLMNOPQRST,-4F",
                  annonce("001EC0A1B2C3", false, -79, "ABCDEFGHIJKLMNOPQRST")},
        cas_ligne{"vide", "", std::nullopt},
        cas_ligne{"reponse_aok", "AOK", std::nullopt},
        cas_ligne{"statut_connecte", "Connected", std::nullopt},
        cas_ligne{"adresse_coupee_au_debut", "1EC0A1B2C3,0,-4F", std::nullopt},
        cas_ligne{"adresse_de_13", "0001EC0A1B2C3,0,-4F", std::nullopt},
        cas_ligne{"adresse_non_hexadecimale", "001EC0A1B2G3,0,-4F", std::nullopt},
        cas_ligne{"adresse_avec_deux_points", "00:1E:C0:A1:B2:C3,0,-4F", std::nullopt},
        cas_ligne{"type_2", "001EC0A1B2C3,2,-4F", std::nullopt},
        cas_ligne{"type_absent", "001EC0A1B2C3,,-4F", std::nullopt},
        cas_ligne{"signal_coupe", "001EC0A1B2C3,0,-4", std::nullopt},
        cas_ligne{"signal_sans_signe", "001EC0A1B2C3,0,4F", std::nullopt},
        cas_ligne{"signal_absent", "001EC0A1B2C3,0", std::nullopt},
        cas_ligne{"signal_de_trois_chiffres", "001EC0A1B2C3,0,-4F0", std::nullopt},
        cas_ligne{"adresse_seule", "001EC0A1B2C3", std::nullopt},
        cas_ligne{"octet_nul_dans_l_adresse", std::string("001EC0\0A1B2C,0,-4F", 18), std::nullopt},
        cas_ligne{"octet_ff_dans_le_nom", "001EC0A1B2C3,0,sa\xFFon,-4F", std::nullopt},
        cas_ligne{"nom_de_21", "001EC0A1B2C3,0,ABCDEFGHIJKLMNOPQRSTU,-4F", std::nullopt},
        cas_ligne{"services_pas_hexadecimaux", "001EC0A1B2C3,0,salon,Heart Rate,-4F", std::nullopt},
        cas_ligne{"services_de_trois_chiffres", "001EC0A1B2C3,0,salon,180,-4F", std::nullopt},
        cas_ligne{"six_champs", "001EC0A1B2C3,0,a,b,c,-4F", std::nullopt},
        cas_ligne{"diffusion_non_connectable", "001EC0A1B2C3,0,-4F,Brcst:0201", std::nullopt},
        cas_ligne{"deux_lignes_collees", "112233445566,0,-30001EC0A1B2C3,0,-4F", std::nullopt},
        cas_ligne{"trop_longue", "001EC0A1B2C3,0,A," + longue + ",-4F", std::nullopt}),
    [](const auto& info) { return std::string(info.param.nom); });

// Fills the name and the services to their limits, and the ASSERT on the size ties longueur_max to
// the sum of the parts: changing one limit without the other fails here. The signal -7F is the
// strongest negative value two digits reach in these cases, -127.
TEST(ligne_scan, la_plus_longue_permise_est_lue) {
    const std::string services(ligne_scan::longueur_services_max, 'F');
    const std::string nom(ligne_scan::longueur_nom_max, 'n');
    const std::string ligne = "001EC0A1B2C3,1," + nom + "," + services + ",-7F";
    ASSERT_EQ(ligne.size(), ligne_scan::longueur_max);
    const auto lue = lire_ligne_scan(ligne);
    ASSERT_TRUE(lue.has_value());
    EXPECT_EQ(lue->signal, -127);
    // One more byte exceeds the limit and also gives the signal a third digit.
    EXPECT_FALSE(lire_ligne_scan(ligne + "F").has_value());
}

}  // namespace
