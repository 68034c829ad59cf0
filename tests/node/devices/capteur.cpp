// The temperature reading: register 0 of the sensor as a signed 13-bit number of sixteenths.
#include "tests/banc.h"
#include "board/board.h"
#include "node/quento.h"

namespace {

// A sensor whose word read answers a fixed 16-bit value (or fails with -1).
class mot_fixe : public peripherique_i2c {
public:
    explicit mot_fixe(int mot) : mot_(mot) {}
    int lire_octet(int) override { return -1; }
    int lire_mot(int registre) override { return registre == 0 ? mot_ : -1; }
    bool ecrire_octet(int, int) override { return false; }

private:
    int mot_;
};

class capteur_test : public banc {
protected:
    std::string lire_mot(int mot) {
        carte.brancher_i2c(adresse_capteur, std::make_shared<mot_fixe>(mot));
        const int h = wiringPiI2CSetup(adresse_capteur);
        std::string texte = quento.recup_temp(h);
        liberation_i2c(h);
        return texte;
    }
    Quento quento;
};

// The word puts the device's first byte in bits 0-7 and its second in bits 8-15.
constexpr int mot(int premier, int second) { return premier | (second << 8); }

TEST_F(capteur_test, le_mot_se_lit_en_degres_avec_six_decimales) {
    const struct {
        int mot;
        const char* texte;
    } cas[] = {
        {mot(0x0C, 0x80), "25.000000"},
        {mot(0x00, 0x00), "0.000000"},
        {mot(0x00, 0x08), "0.062500"},
        {mot(0x01, 0x00), "2.000000"},
        {mot(0x0A, 0xC0), "21.500000"},
        {mot(0x7F, 0xF8), "255.937500"},   // the largest reading
        // below zero, in two's complement as such sensors report it
        {mot(0xFF, 0xF8), "-0.062500"},    // all thirteen bits set
        {mot(0xFF, 0x00), "-2.000000"},
        {mot(0xFB, 0x60), "-9.250000"},
        {mot(0x80, 0x00), "-256.000000"},  // the smallest reading
        // bits 8 to 10 carry nothing
        {mot(0x0C, 0x87), "25.000000"},
        {mot(0x00, 0x07), "0.000000"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(lire_mot(c.mot), c.texte) << std::hex << c.mot;
    }
}

TEST_F(capteur_test, une_lecture_en_echec_donne_le_texte_vide) {
    EXPECT_EQ(lire_mot(-1), "");
    carte.debrancher_i2c(adresse_capteur);
    const int h = wiringPiI2CSetup(adresse_capteur);
    EXPECT_EQ(quento.recup_temp(h), "");
}

TEST_F(capteur_test, le_capteur_emule_repond_la_temperature_donnee) {
    const struct {
        double degres;
        const char* texte;
    } cas[] = {{25.0, "25.000000"}, {21.5, "21.500000"}, {-0.0625, "-0.062500"},
               {-40.0, "-40.000000"}, {19.03, "19.000000"}, {19.04, "19.062500"}};
    for (const auto& c : cas) {
        capteur->regler_temperature(c.degres);
        const int h = wiringPiI2CSetup(adresse_capteur);
        EXPECT_EQ(quento.recup_temp(h), c.texte) << c.degres;
        liberation_i2c(h);
    }
    const auto mots = carte.entrees(genre_entree::lecture_mot);
    ASSERT_FALSE(mots.empty());
    EXPECT_EQ(mots[0].registre, 0);
    EXPECT_EQ(mots[0].resultat, mot(0x0C, 0x80));
}

}  // namespace
