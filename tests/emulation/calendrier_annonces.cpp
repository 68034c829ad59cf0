// The advertising events of one advertiser: their interval, their random delay, their seed.
#include "emulation/calendrier_annonces.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<instant> evenements(calendrier_annonces& c, instant jusqu_a) {
    std::vector<instant> liste;
    for (instant t = c.prochaine(0); t < jusqu_a; t = c.prochaine(t + 1)) {
        liste.push_back(t);
    }
    return liste;
}

TEST(calendrier_annonces_test, sans_graine_les_evenements_gardent_le_pas_depuis_le_debut) {
    calendrier_annonces c(millisecondes(100), std::nullopt, 0);
    c.commencer(millisecondes(1234), millisecondes(7));
    EXPECT_EQ(c.prochaine(0), millisecondes(1241));
    EXPECT_EQ(c.prochaine(millisecondes(1241)), millisecondes(1241));
    EXPECT_EQ(c.prochaine(millisecondes(1241) + 1), millisecondes(1341));
    // Far ahead, at once: a day of events is not walked through.
    EXPECT_EQ(c.prochaine(secondes(86400)), secondes(86400) + millisecondes(41));
    // Started again, the step starts again.
    c.commencer(secondes(90000));
    EXPECT_EQ(c.prochaine(secondes(90000) + 1), secondes(90000) + millisecondes(100));
}

TEST(calendrier_annonces_test, avec_une_graine_chaque_pas_est_l_intervalle_et_un_retard_de_0_a_10_ms) {
    calendrier_annonces c(millisecondes(100), 42, 1);
    c.commencer(0);
    const auto liste = evenements(c, secondes(60));
    ASSERT_GT(liste.size(), 500u);
    instant plus_court = secondes(1);
    instant plus_long = 0;
    instant somme = 0;
    for (std::size_t i = 1; i < liste.size(); ++i) {
        const instant pas = liste[i] - liste[i - 1];
        plus_court = std::min(plus_court, pas);
        plus_long = std::max(plus_long, pas);
        somme += pas;
    }
    EXPECT_GE(plus_court, millisecondes(100));
    EXPECT_LE(plus_long, millisecondes(110));
    // Spread over the whole range, 105 ms on average.
    EXPECT_LT(plus_court, millisecondes(101));
    EXPECT_GT(plus_long, millisecondes(109));
    const instant moyenne = somme / static_cast<instant>(liste.size() - 1);
    EXPECT_NEAR(static_cast<double>(moyenne), 105000.0, 500.0);
}

TEST(calendrier_annonces_test, la_meme_graine_et_le_meme_numero_donnent_les_memes_instants_quoi_qu_on_demande) {
    calendrier_annonces a(millisecondes(100), 7, 3);
    calendrier_annonces b(millisecondes(100), 7, 3);
    a.commencer(0);
    b.commencer(0);
    const auto liste = evenements(a, secondes(10));
    // Asked at other moments, the other finds the same events.
    for (const instant t : liste) {
        EXPECT_EQ(b.prochaine(t - millisecondes(50)), t);
    }
    calendrier_annonces autre_numero(millisecondes(100), 7, 4);
    calendrier_annonces autre_graine(millisecondes(100), 8, 3);
    autre_numero.commencer(0);
    autre_graine.commencer(0);
    EXPECT_NE(evenements(autre_numero, secondes(10)), liste);
    EXPECT_NE(evenements(autre_graine, secondes(10)), liste);
}

TEST(calendrier_annonces_test, loin_devant_la_phase_est_tiree_dans_un_pas) {
    calendrier_annonces c(millisecondes(20), 5, 0);
    c.commencer(0);
    const instant loin = secondes(30LL * 86400);
    const instant t = c.prochaine(loin);
    EXPECT_GE(t, loin);
    EXPECT_LE(t, loin + millisecondes(25));
    EXPECT_EQ(c.prochaine(t), t);
    const instant suivant = c.prochaine(t + 1);
    EXPECT_GE(suivant - t, millisecondes(20));
    EXPECT_LE(suivant - t, millisecondes(30));
}

}  // namespace
