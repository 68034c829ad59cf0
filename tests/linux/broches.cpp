// The wiringPi pin table, checked against the 40-pin header's own pinout.
#include "board/linux/broches.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Physical pin of the 40-pin header -> Broadcom GPIO, for every pin that carries a GPIO.
const std::map<int, int> connecteur_40_broches{
    {3, 2},   {5, 3},   {7, 4},   {8, 14},  {10, 15}, {11, 17}, {12, 18}, {13, 27}, {15, 22},
    {16, 23}, {18, 24}, {19, 10}, {21, 9},  {22, 25}, {23, 11}, {24, 8},  {26, 7},  {27, 0},
    {28, 1},  {29, 5},  {31, 6},  {32, 12}, {33, 13}, {35, 19}, {36, 16}, {37, 26}, {38, 20},
    {40, 21},
};

TEST(table_broches_test, chaque_entree_est_la_broche_du_connecteur_qu_il_nomme) {
    for (std::size_t numero = 0; numero < table_broches.size(); ++numero) {
        const broche_wiringpi& entree = table_broches[numero];
        SCOPED_TRACE(numero);
        if (entree.sur_p5) {
            // P5 of the Model B rev 2: pins 3 to 6 carry GPIO 28 to 31.
            EXPECT_EQ(entree.bcm, entree.connecteur + 25);
        } else {
            ASSERT_TRUE(connecteur_40_broches.contains(entree.connecteur));
            EXPECT_EQ(connecteur_40_broches.at(entree.connecteur), entree.bcm);
        }
    }
}

TEST(table_broches_test, trente_deux_broches_distinctes_qui_couvrent_tout_le_connecteur) {
    std::set<int> gpio;
    std::set<int> connecteur;
    for (const broche_wiringpi& entree : table_broches) {
        gpio.insert(entree.bcm);
        if (!entree.sur_p5) {
            connecteur.insert(entree.connecteur);
        }
    }
    EXPECT_EQ(gpio.size(), 32U);
    EXPECT_EQ(*gpio.begin(), 0);
    EXPECT_EQ(*gpio.rbegin(), 31);
    EXPECT_EQ(connecteur.size(), connecteur_40_broches.size());
}

TEST(table_broches_test, les_broches_du_module) {
    struct cas {
        int numero;
        int bcm;
        int connecteur;
    };
    for (const cas& attendu : {cas{0, 17, 11}, cas{2, 27, 13}, cas{3, 22, 15}}) {
        const auto trouvee = broche(attendu.numero);
        ASSERT_TRUE(trouvee.has_value());
        EXPECT_EQ(trouvee->bcm, attendu.bcm);
        EXPECT_EQ(trouvee->connecteur, attendu.connecteur);
        EXPECT_FALSE(trouvee->sur_p5);
    }
}

TEST(table_broches_test, hors_de_la_table) {
    for (const int numero : {-1, 32, 64}) {
        EXPECT_FALSE(broche(numero).has_value()) << numero;
    }
}

}  // namespace
