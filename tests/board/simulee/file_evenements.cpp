// The event queue: a series must run exactly as the separate events it stands for, ties included,
// and one that runs ahead must leave every other event where it was.
#include "board/simulee/file_evenements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct execution {
    instant quand;
    std::string quoi;
    bool operator==(const execution&) const = default;
};

void PrintTo(const execution& e, std::ostream* os) { *os << e.quand << ":" << e.quoi; }

std::vector<execution> tout_executer(file_evenements& file, std::vector<execution>& faites) {
    while (!file.vide()) {
        file.executer_prochain();
    }
    return faites;
}

// What the tables below plan: single events, and series of `nombre` at premier + k * pas.
struct prevu {
    instant quand;
    instant pas;       // series only
    std::uint32_t nombre;  // 0: a single event
    char nom;
};

struct cas_plan {
    const char* nom;
    std::vector<prevu> plan;
};

void PrintTo(const cas_plan& c, std::ostream* os) { *os << c.nom; }

class file_evenements_test : public testing::TestWithParam<cas_plan> {};

TEST_P(file_evenements_test, une_serie_s_execute_comme_ses_evenements_un_a_un) {
    std::vector<execution> separes;
    std::vector<execution> en_serie;
    file_evenements un_a_un;
    file_evenements groupes;
    const auto noter = [](std::vector<execution>& dans, instant quand, std::string quoi) {
        dans.push_back({quand, std::move(quoi)});
    };
    for (const prevu& p : GetParam().plan) {
        if (p.nombre == 0) {
            un_a_un.ajouter(p.quand, [&, p] { noter(separes, p.quand, std::string(1, p.nom)); });
            groupes.ajouter(p.quand, [&, p] { noter(en_serie, p.quand, std::string(1, p.nom)); });
            continue;
        }
        for (std::uint32_t k = 0; k < p.nombre; ++k) {
            const instant quand = p.quand + static_cast<instant>(k) * p.pas;
            un_a_un.ajouter(quand, [&, p, k, quand] {
                noter(separes, quand, p.nom + std::to_string(k));
            });
        }
        groupes.ajouter_serie(p.quand, p.pas, p.nombre, [&, p](std::uint32_t k) {
            noter(en_serie, p.quand + static_cast<instant>(k) * p.pas, p.nom + std::to_string(k));
            return k + 1;
        });
    }
    EXPECT_EQ(tout_executer(groupes, en_serie), tout_executer(un_a_un, separes));
}

INSTANTIATE_TEST_SUITE_P(
    plans, file_evenements_test,
    testing::Values(
        cas_plan{"seule", {{10, 5, 4, 's'}}},
        cas_plan{"ex_aequo_avant_et_apres", {{15, 0, 0, 'a'}, {10, 5, 4, 's'}, {15, 0, 0, 'b'}, {20, 0, 0, 'c'}}},
        cas_plan{"deux_series_croisees_dont_une_sans_pas",
                 {{0, 3, 5, 's'}, {3, 0, 3, 't'}, {6, 0, 0, 'a'}, {0, 0, 0, 'b'}}},
        cas_plan{"vide_et_d_un_seul", {{5, 1, 0, 'z'}, {5, 1, 1, 'u'}, {5, 0, 0, 'a'}}}),
    [](const testing::TestParamInfo<cas_plan>& info) { return std::string(info.param.nom); });

TEST(file_evenements_seule_test, une_serie_qui_prend_de_l_avance_laisse_les_autres_a_leur_place) {
    file_evenements file;
    std::string ordre;
    // 0 at 10, 1 at 20, 2 at 30, 3 at 40, 4 at 50; the first run does 0, 1 and 2 at once.
    file.ajouter_serie(10, 10, 5, [&](std::uint32_t k) {
        ordre += k == 0 ? "s012 " : "s" + std::to_string(k) + " ";
        return k == 0 ? 3u : k + 1;
    });
    file.ajouter(40, [&] { ordre += "a "; });  // planned after the series: after its event at 40
    file.ajouter(25, [&] { ordre += "b "; });
    std::vector<instant> instants;
    while (!file.vide()) {
        instants.push_back(file.prochain());
        file.executer_prochain();
    }
    EXPECT_EQ(ordre, "s012 b s3 a s4 ");
    EXPECT_EQ(instants, (std::vector<instant>{10, 25, 40, 40, 50}));
}

TEST(file_evenements_seule_test, une_serie_peut_planifier_pendant_qu_elle_s_execute) {
    file_evenements file;
    std::string ordre;
    file.ajouter_serie(0, 10, 3, [&](std::uint32_t k) {
        ordre += "s" + std::to_string(k) + " ";
        for (int i = 0; i < 100; ++i) {  // enough to make the file grow its places
            file.ajouter(5 + 10 * static_cast<instant>(k), [&ordre, k, i] {
                if (i == 0) {
                    ordre += "e" + std::to_string(k) + " ";
                }
            });
        }
        return k + 1;
    });
    while (!file.vide()) {
        file.executer_prochain();
    }
    EXPECT_EQ(ordre, "s0 e0 s1 e1 s2 e2 ");
}

}  // namespace
