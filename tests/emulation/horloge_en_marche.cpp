// The emulated clock chip keeps counting seconds in virtual time, in BCD.
#include "emulation/horloge_en_marche.h"

#include <gtest/gtest.h>

#include "board/simulee/ordonnanceur_simple.h"

namespace {

using registres = horloge_en_marche::registres;

struct cas_horloge {
    const char* nom;
    registres depart;  // seconds, minutes, hours, weekday, day, month, year
    instant apres;
    registres attendu;
};

void PrintTo(const cas_horloge& c, std::ostream* os) { *os << c.nom; }

class horloge_en_marche_test : public testing::TestWithParam<cas_horloge> {};

TEST_P(horloge_en_marche_test, compte_les_secondes_et_propage_les_retenues) {
    ordonnanceur_simple ordo;
    horloge_en_marche puce(ordo, GetParam().depart);
    ordo.avancer_jusqu_a(GetParam().apres);
    EXPECT_EQ(puce.contenu(), GetParam().attendu);
}

INSTANTIATE_TEST_SUITE_P(
    retenues, horloge_en_marche_test,
    testing::Values(
        cas_horloge{"moins_d_une_seconde", {0x07, 0x03, 0x14, 1, 0x05, 0x09, 0x16}, millisecondes(999),
                    {0x07, 0x03, 0x14, 1, 0x05, 0x09, 0x16}},
        cas_horloge{"secondes_en_bcd", {0x07, 0x03, 0x14, 1, 0x05, 0x09, 0x16}, secondes(3),
                    {0x10, 0x03, 0x14, 1, 0x05, 0x09, 0x16}},
        cas_horloge{"minute_et_heure", {0x59, 0x59, 0x09, 1, 0x05, 0x09, 0x16}, secondes(1),
                    {0x00, 0x00, 0x10, 1, 0x05, 0x09, 0x16}},
        cas_horloge{"minuit_dimanche_vers_lundi", {0x59, 0x59, 0x23, 7, 0x11, 0x09, 0x16}, secondes(1),
                    {0x00, 0x00, 0x00, 1, 0x12, 0x09, 0x16}},
        cas_horloge{"fin_d_un_mois_de_trente_jours", {0x59, 0x59, 0x23, 5, 0x30, 0x09, 0x16}, secondes(1),
                    {0x00, 0x00, 0x00, 6, 0x01, 0x10, 0x16}},
        cas_horloge{"fevrier_bissextile", {0x00, 0x00, 0x00, 7, 0x28, 0x02, 0x16}, secondes(86400),
                    {0x00, 0x00, 0x00, 1, 0x29, 0x02, 0x16}},
        cas_horloge{"fevrier_ordinaire", {0x00, 0x00, 0x00, 2, 0x28, 0x02, 0x17}, secondes(86400),
                    {0x00, 0x00, 0x00, 3, 0x01, 0x03, 0x17}},
        cas_horloge{"fin_de_siecle", {0x59, 0x59, 0x23, 5, 0x31, 0x12, 0x99}, secondes(1),
                    {0x00, 0x00, 0x00, 6, 0x01, 0x01, 0x00}},
        cas_horloge{"quarante_jours", {0x00, 0x00, 0x12, 1, 0x05, 0x09, 0x16}, secondes(40 * 86400 + 61),
                    {0x01, 0x01, 0x12, 6, 0x15, 0x10, 0x16}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(horloge_en_marche_ecriture_test, ecrire_les_secondes_relance_le_diviseur) {
    ordonnanceur_simple ordo;
    horloge_en_marche puce(ordo);
    ordo.avancer_jusqu_a(millisecondes(500));
    for (int registre = 0; registre < horloge_en_marche::nombre_registres; ++registre) {
        ASSERT_TRUE(puce.ecrire_octet(registre, registres{0x07, 0x03, 0x14, 1, 0x05, 0x09, 0x16}[registre]));
    }
    ordo.avancer_jusqu_a(millisecondes(1499));
    EXPECT_EQ(puce.lire_octet(0), 0x07);
    ordo.avancer_jusqu_a(millisecondes(1500));
    EXPECT_EQ(puce.lire_octet(0), 0x08);
    EXPECT_EQ(puce.lire_octet(7), -1);
    EXPECT_FALSE(puce.ecrire_octet(7, 0));
}

}  // namespace
