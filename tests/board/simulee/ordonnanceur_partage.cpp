// The shared scheduler: programs on their own threads, one at a time, in one virtual time.
#include "board/simulee/ordonnanceur_partage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "board/simulee/propre_au_programme.h"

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

// Programs that pass a token round and round, each waiting for its own turn: a baton handed to
// the wrong program, lost or doubled shows as a wrong order, a stuck run or a short count.
struct ronde {
    int programmes;
    int tours;
    instant pas;  // virtual time each one lets pass before handing on; 0: none
};

class ordonnanceur_partage_ronde_test : public testing::TestWithParam<ronde> {};

TEST_P(ordonnanceur_partage_ronde_test, le_jeton_passe_de_programme_en_programme_sans_perte_ni_double) {
    const ronde r = GetParam();
    ordonnanceur_partage ordo;
    ordo.borner(secondes(3600));
    int jeton = 0;
    std::vector<int> passages;
    for (int moi = 0; moi < r.programmes; ++moi) {
        ordo.ajouter_programme(0, [&, moi] {
            for (int tour = 0; tour < r.tours; ++tour) {
                ordo.attendre(ordonnanceur_partage::sans_limite, [&] { return jeton == moi; });
                passages.push_back(moi);
                if (r.pas > 0) {
                    ordo.attendre(ordo.maintenant() + r.pas, [] { return false; });
                }
                jeton = (moi + 1) % r.programmes;
            }
        });
    }

    EXPECT_EQ(ordo.executer(), ordonnanceur_partage::fin_execution::programmes_termines);
    ASSERT_EQ(passages.size(), static_cast<std::size_t>(r.programmes * r.tours));
    for (std::size_t i = 0; i < passages.size(); ++i) {
        ASSERT_EQ(passages[i], static_cast<int>(i % static_cast<std::size_t>(r.programmes))) << "passage " << i;
    }
    EXPECT_EQ(ordo.maintenant(), r.pas * r.programmes * r.tours);
    EXPECT_EQ(ordo.programmes_abandonnes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(rondes, ordonnanceur_partage_ronde_test,
                         testing::Values(ronde{2, 20000, 0}, ronde{7, 3000, 0}, ronde{3, 2000, 5}, ronde{1, 100, 1}),
                         [](const testing::TestParamInfo<ronde>& info) {
                             return std::to_string(info.param.programmes) + "_programmes_pas_" +
                                    std::to_string(info.param.pas);
                         });

// One set-up, run twice: the same events at the same instants, in the same order.
std::vector<fait> un_melange() {
    ordonnanceur_partage ordo;
    std::vector<fait> faits;
    int recu = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string qui = "p" + std::to_string(i);
        ordo.ajouter_programme(i * 3, [&, qui, i] {
            for (int tour = 0; tour < 200; ++tour) {
                ordo.planifier(ordo.maintenant() + (tour % 5), [&, qui] {
                    ++recu;
                    faits.push_back({qui + " evenement", ordo.maintenant()});
                });
                const int attendu = recu + 1;
                ordo.attendre(ordo.maintenant() + 7 + i, [&] { return recu >= attendu; });
                faits.push_back({qui, ordo.maintenant()});
            }
        });
    }
    ordo.executer();
    return faits;
}

TEST(ordonnanceur_partage_test, deux_executions_d_une_meme_installation_donnent_la_meme_suite) {
    const std::vector<fait> premiere = un_melange();
    const auto tours = std::count_if(premiere.begin(), premiere.end(),
                                     [](const fait& f) { return !f.qui.ends_with("evenement"); });
    EXPECT_EQ(tours, 4 * 200);
    EXPECT_EQ(un_melange(), premiere);
}

propre_au_programme<const std::string> nom_du_programme;

TEST(ordonnanceur_partage_test, chaque_programme_garde_ses_valeurs_propres_et_son_errno) {
    const std::string dehors = "hors des programmes";
    nom_du_programme.ecrire(&dehors);
    ordonnanceur_partage ordo;
    std::vector<std::string> ecarts;
    const std::vector<std::string> noms{"a", "b", "c"};
    for (std::size_t i = 0; i < noms.size(); ++i) {
        ordo.ajouter_programme(0, [&, i] {
            if (nom_du_programme.lire() != nullptr) {
                ecarts.push_back(noms[i] + " commence avec une valeur");
            }
            nom_du_programme.ecrire(&noms[i]);
            for (int tour = 0; tour < 50; ++tour) {
                errno = static_cast<int>(i) + 100 + tour;
                ordo.attendre(ordo.maintenant() + 1 + static_cast<instant>(i), [] { return false; });
                if (nom_du_programme.lire() != &noms[i] || errno != static_cast<int>(i) + 100 + tour) {
                    ecarts.push_back(noms[i] + " au tour " + std::to_string(tour));
                }
            }
        });
    }
    errno = 7;

    ordo.executer();
    EXPECT_EQ(ecarts, std::vector<std::string>{});
    EXPECT_EQ(nom_du_programme.lire(), &dehors);  // the caller's own, as before the run
    EXPECT_EQ(errno, 7);
    nom_du_programme.ecrire(nullptr);
}

TEST(ordonnanceur_partage_test, apres_un_abandon_une_autre_execution_se_deroule_normalement) {
    for (int execution = 0; execution < 3; ++execution) {
        ordonnanceur_partage ordo;
        ordo.borner(secondes(60));
        std::string garde = "tenu par un programme abandonne";  // stays where the parked stack points
        ordo.ajouter_programme(0, [&ordo, copie = garde] {
            const std::string sur_sa_pile = copie + " et sur sa pile";
            ordo.attendre(ordonnanceur_partage::sans_limite, [] { return false; });
        });
        std::vector<fait> faits;
        ordo.ajouter_programme(0, pauses(ordo, faits, "b", secondes(20), 2));

        EXPECT_EQ(ordo.executer(), ordonnanceur_partage::fin_execution::limite_atteinte);
        EXPECT_EQ(ordo.programmes_abandonnes(), 1u);
        const std::vector<fait> attendus{{"b", 0}, {"b", secondes(20)}, {"b fin", secondes(40)}};
        EXPECT_EQ(faits, attendus);
    }
}

}  // namespace
