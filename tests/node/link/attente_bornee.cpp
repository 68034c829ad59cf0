// How attendre_au_plus waits for a text without waiting for ever: seen where it lies in the
// bytes, a match broken by a read time-out, and its bound.
#include "tests/banc.h"
#include "board/board.h"
#include "node/link/attente_bornee.h"

namespace {

struct cas_attente_bornee {
    const char* nom;
    std::vector<std::pair<instant, std::string>> recu;  // bytes reaching the port at these times
    unsigned duree_ms;
    bool vu;
    instant fin;  // when the wait ends
};

void PrintTo(const cas_attente_bornee& c, std::ostream* os) { *os << c.nom; }

class attente_bornee_test : public banc, public testing::WithParamInterface<cas_attente_bornee> {};

TEST_P(attente_bornee_test, voit_le_texte_ou_s_arrete_a_sa_borne) {
    const int port = ouvrir_port();
    for (const auto& [quand, octets] : GetParam().recu) {
        module.a(quand, octets);
    }
    EXPECT_EQ(attendre_au_plus(port, "MLDP", GetParam().duree_ms), GetParam().vu);
    EXPECT_EQ(carte.maintenant(), GetParam().fin);
}

INSTANTIATE_TEST_SUITE_P(
    cas, attente_bornee_test,
    testing::Values(
        cas_attente_bornee{"vu_au_milieu", {{millisecondes(60), "AOK\r\nMMLDP\r\n"}}, 5000, true, millisecondes(60)},
        cas_attente_bornee{"vu_apres_un_delai", {{secondes(3), "MLDP"}}, 5000, true, secondes(3)},
        // The port's read time-out (10 s) runs out past the bound: the wait ends with it.
        cas_attente_bornee{"port_muet", {}, 5000, false, carte_simulee::delai_lecture},
        // "ML", a time-out at 10 s, "DP" at 11 s: no match; then time-outs until past the bound.
        cas_attente_bornee{"coupe_par_un_delai", {{0, "ML"}, {secondes(11), "DP"}}, 30000, false, secondes(31)},
        // The read that began before the bound ends with the first byte after it; no more is read.
        cas_attente_bornee{"apres_la_borne", {{secondes(4), "xx"}, {secondes(6), "MLDP"}}, 5000, false, secondes(6)}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
