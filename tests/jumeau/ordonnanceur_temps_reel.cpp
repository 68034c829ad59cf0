// The real-time scheduler: events in the order of their instants, programs that wait on the wall
// clock, planning from another thread, and the end of a run. Durations are a few milliseconds;
// only orders and lower bounds are checked, never how fast anything went.
#include "jumeau/ordonnanceur_temps_reel.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr instant garde_fou = secondes(30);  // only reached when the code under test is broken

struct fait {
    std::string quoi;
    instant prevu;
    instant vu;
};

TEST(ordonnanceur_temps_reel_test, les_evenements_passent_a_leurs_instants_dans_l_ordre) {
    ordonnanceur_temps_reel ordo;
    std::vector<fait> faits;
    const instant t0 = ordo.maintenant();
    const auto noter = [&](std::string quoi, instant quand) {
        ordo.planifier(quand, [&, quoi, quand] { faits.push_back({quoi, quand, ordo.maintenant()}); });
    };
    {
        // Planned all at once, well ahead of their instants, however slow the machine.
        const ordonnanceur_temps_reel::acces monde(ordo);
        noter("trois", t0 + millisecondes(300));
        noter("un", t0 + millisecondes(100));
        noter("deux a", t0 + millisecondes(200));
        noter("deux b", t0 + millisecondes(200));
        noter("passe", t0 - millisecondes(5));  // already past: at once, before the others
    }

    ordo.attendre(t0 + garde_fou, [&] { return faits.size() == 5; });

    ASSERT_EQ(faits.size(), 5u);
    const std::vector<std::string> ordre{"passe", "un", "deux a", "deux b", "trois"};
    for (std::size_t i = 0; i < ordre.size(); ++i) {
        EXPECT_EQ(faits[i].quoi, ordre[i]);
        EXPECT_GE(faits[i].vu, faits[i].prevu) << faits[i].quoi;
    }
}

TEST(ordonnanceur_temps_reel_test, un_programme_part_a_son_debut_et_attend_son_echeance) {
    ordonnanceur_temps_reel ordo;
    instant debut = -1;
    instant apres_pause = -1;
    bool fini = false;
    ordo.lancer(millisecondes(10), [&] {
        debut = ordo.maintenant();
        ordo.attendre(debut + millisecondes(20), [] { return false; });
        apres_pause = ordo.maintenant();
        fini = true;
    });

    ordo.attendre(garde_fou, [&] { return fini; });

    ASSERT_TRUE(fini);
    EXPECT_GE(debut, millisecondes(10));
    EXPECT_GE(apres_pause, debut + millisecondes(20));
    EXPECT_EQ(ordo.programmes_en_cours(), 0u);
}

TEST(ordonnanceur_temps_reel_test, un_evenement_planifie_d_un_autre_fil_reveille_le_programme_qui_attend) {
    ordonnanceur_temps_reel ordo;
    bool signale = false;
    bool vu = false;
    instant echeance = 0;
    ordo.lancer(0, [&] {
        echeance = ordo.maintenant() + garde_fou;
        ordo.attendre(echeance, [&] { return signale; });
        vu = signale;
    });

    std::thread autre([&] { ordo.planifier(ordo.maintenant() + millisecondes(5), [&] { signale = true; }); });
    autre.join();
    ordo.attendre(garde_fou, [&] { return vu; });

    EXPECT_TRUE(vu);  // woken by the event, not by its deadline
    EXPECT_LT(ordo.maintenant(), echeance);
}

TEST(ordonnanceur_temps_reel_test, tant_qu_un_fil_tient_le_monde_aucun_evenement_ne_passe) {
    ordonnanceur_temps_reel ordo;
    bool passe = false;
    {
        const ordonnanceur_temps_reel::acces monde(ordo);
        ordo.planifier(ordo.maintenant(), [&] { passe = true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the events' thread is free to try
        EXPECT_FALSE(passe);
    }
    ordo.attendre(garde_fou, [&] { return passe; });
    EXPECT_TRUE(passe);
}

TEST(ordonnanceur_temps_reel_test, l_arret_gare_le_programme_qui_attend_et_laisse_finir_les_autres) {
    bool apres_l_arret = false;
    bool evenement_apres = false;
    bool court_fini = false;
    {
        ordonnanceur_temps_reel ordo;
        ordo.lancer(0, [&] {
            ordo.attendre(ordo.maintenant() + secondes(3600), [] { return false; });
            apres_l_arret = true;  // never: the program is parked for good
        });
        ordo.lancer(0, [&] { court_fini = true; });
        ordo.attendre(garde_fou, [&] { return court_fini; });

        ordo.arreter();
        EXPECT_EQ(ordo.programmes_gares(), 1u);
        EXPECT_EQ(ordo.programmes_en_cours(), 0u);
        ordo.planifier(0, [&] { evenement_apres = true; });
        ordo.lancer(0, [&] { apres_l_arret = true; });
    }
    EXPECT_TRUE(court_fini);
    EXPECT_FALSE(apres_l_arret);
    EXPECT_FALSE(evenement_apres);
}

}  // namespace
