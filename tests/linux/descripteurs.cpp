// Handles opened and given back again and again leave no descriptor behind, as an attempt
// loop that starts over for hours needs.
#include <gtest/gtest.h>

#include "board/board.h"
#include "tests/linux/outils.h"

namespace {

constexpr int repetitions = 200;

TEST(comptes_descripteurs_test, ouvrir_et_rendre_en_boucle_ne_laisse_pas_de_descripteur) {
    paire_pty pty;
    ASSERT_TRUE(pty.prete());
    dossier_temporaire arbre;
    arbre.fichier("dev/i2c-1");  // opens, then refuses I2C_SLAVE
    arbre.fichier("dev/gpiochip0");
    const int avant = descripteurs_ouverts();
    for (int tour = 0; tour < repetitions; ++tour) {
        const int serie = serialOpen(pty.esclave(), 115200);
        ASSERT_GE(serie, 0);
        serialPuts(serie, "x");
        serialFlush(serie);
        serialClose(serie);
        EXPECT_LT(serialOpen(pty.esclave(), 12345), 0);
        {
            const racine_essai racine(arbre.chemin());
            EXPECT_LT(wiringPiI2CSetup(0x68), 0);
            EXPECT_EQ(wiringPiSetup(), -1);
        }
        // The machine's own bus, when it has one: opened and given back.
        const int capteur = wiringPiI2CSetup(0x48);
        if (capteur >= 0) {
            liberation_i2c(capteur);
        }
    }
    EXPECT_EQ(descripteurs_ouverts(), avant);
}

}  // namespace
