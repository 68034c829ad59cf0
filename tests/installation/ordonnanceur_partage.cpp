// The shared scheduler: programs on their own threads, one at a time, in one virtual time.
#include "board/simulee/ordonnanceur_partage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct fait {
    std::string qui;
    instant quand;
    bool operator==(const fait&) const = default;
};

void PrintTo(const fait& f, std::ostream* os) { *os << f.qui << "@" << f.quand; }

// A program that records itself, then pauses, `fois` times.
auto pauses(ordonnanceur_partage& ordo, std::vector<fait>& faits, std::string qui, instant pas, int fois) {
    return [&ordo, &faits, qui, pas, fois] {
        for (int i = 0; i < fois; ++i) {
            faits.push_back({qui, ordo.maintenant()});
            ordo.attendre(ordo.maintenant() + pas, [] { return false; });
        }
        faits.push_back({qui + " fin", ordo.maintenant()});
    };
}

TEST(ordonnanceur_partage_test, les_programmes_se_relaient_aux_instants_de_leurs_pauses) {
    ordonnanceur_partage ordo;
    std::vector<fait> faits;
    ordo.ajouter_programme(0, pauses(ordo, faits, "a", 10, 2));
    ordo.ajouter_programme(5, pauses(ordo, faits, "b", 10, 2));

    EXPECT_EQ(ordo.executer(), ordonnanceur_partage::fin_execution::programmes_termines);
    const std::vector<fait> attendus{{"a", 0}, {"b", 5}, {"a", 10}, {"b", 15}, {"a fin", 20}, {"b fin", 25}};
    EXPECT_EQ(faits, attendus);
    EXPECT_EQ(ordo.maintenant(), 25);
}

TEST(ordonnanceur_partage_test, a_instant_egal_les_evenements_puis_les_programmes_dans_l_ordre_d_ajout) {
    ordonnanceur_partage ordo;
    std::vector<fait> faits;
    ordo.planifier(10, [&] { faits.push_back({"evenement 1", ordo.maintenant()}); });
    ordo.planifier(10, [&] { faits.push_back({"evenement 2", ordo.maintenant()}); });
    // Added second, but both wake at 10: the first added goes first.
    ordo.ajouter_programme(0, [&] {
        ordo.attendre(10, [] { return false; });
        faits.push_back({"premier", ordo.maintenant()});
    });
    ordo.ajouter_programme(0, [&] {
        ordo.attendre(10, [] { return false; });
        faits.push_back({"second", ordo.maintenant()});
    });

    ordo.executer();
    const std::vector<fait> attendus{{"evenement 1", 10}, {"evenement 2", 10}, {"premier", 10}, {"second", 10}};
    EXPECT_EQ(faits, attendus);
}

TEST(ordonnanceur_partage_test, un_programme_attendant_une_condition_repart_des_qu_un_evenement_la_remplit) {
    ordonnanceur_partage ordo;
    bool arrive = false;
    instant reprise = -1;
    ordo.ajouter_programme(0, [&] {
        ordo.attendre(1000, [&] { return arrive; });
        reprise = ordo.maintenant();
        // Planned by the program itself: runs once it gives way.
        ordo.planifier(ordo.maintenant() + 7, [&] { arrive = false; });
        ordo.attendre(2000, [&] { return !arrive; });
        reprise += ordo.maintenant();
    });
    ordo.planifier(300, [&] { arrive = true; });

    ordo.executer();
    EXPECT_EQ(reprise, 300 + 307);
}

TEST(ordonnanceur_partage_test, un_programme_bloque_pour_toujours_est_abandonne_a_la_limite) {
    std::vector<fait> faits;
    {
        ordonnanceur_partage ordo;
        ordo.borner(secondes(60));
        ordo.ajouter_programme(0, [&] {
            for (;;) {  // waits for something that never comes, one time-out after another
                ordo.attendre(ordo.maintenant() + secondes(10), [] { return false; });
            }
        });
        ordo.ajouter_programme(0, pauses(ordo, faits, "b", secondes(25), 2));

        EXPECT_EQ(ordo.executer(), ordonnanceur_partage::fin_execution::limite_atteinte);
        EXPECT_EQ(ordo.maintenant(), secondes(60));
        EXPECT_EQ(ordo.programmes_abandonnes(), 1u);
    }  // the abandoned thread stays parked; nothing it holds is touched again
    const std::vector<fait> attendus{{"b", 0}, {"b", secondes(25)}, {"b fin", secondes(50)}};
    EXPECT_EQ(faits, attendus);
}

TEST(ordonnanceur_partage_test, un_programme_termine_peut_rapprocher_la_fin) {
    ordonnanceur_partage ordo;
    instant fin_b = -1;
    ordo.ajouter_programme(0, [&] {
        ordo.attendre(100, [] { return false; });
        ordo.borner(ordo.maintenant() + 50);  // the others get 50 more
    });
    ordo.ajouter_programme(0, [&] {
        ordo.attendre(1000, [] { return false; });
        fin_b = ordo.maintenant();
    });

    EXPECT_EQ(ordo.executer(), ordonnanceur_partage::fin_execution::limite_atteinte);
    EXPECT_EQ(ordo.maintenant(), 150);
    EXPECT_EQ(fin_b, -1);
}

TEST(ordonnanceur_partage_test, hors_de_toute_execution_une_attente_fait_avancer_le_temps_sur_place) {
    ordonnanceur_partage ordo;
    int vus = 0;
    ordo.planifier(40, [&] { ++vus; });
    ordo.planifier(90, [&] { ++vus; });
    ordo.attendre(50, [] { return false; });
    EXPECT_EQ(vus, 1);
    EXPECT_EQ(ordo.maintenant(), 50);
    ordo.attendre(1000, [&] { return vus == 2; });
    EXPECT_EQ(ordo.maintenant(), 90);
}

}  // namespace
