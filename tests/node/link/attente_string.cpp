// How attente_string hunts for a text in what the module sends.
#include "tests/banc.h"
#include "board/board.h"
#include "node/link/attente_string.h"

namespace {

struct cas_attente {
    const char* nom;
    std::string recu;      // what the module sends, all at once; then silence
    std::string attendu;
    int resultat;
    std::size_t lus;       // bytes consumed by the call, time-outs not counted
    bool delai_depasse;    // the call ended on a read time-out
};

void PrintTo(const cas_attente& c, std::ostream* os) { *os << c.nom; }

class attente_string_test : public banc, public testing::WithParamInterface<cas_attente> {};

TEST_P(attente_string_test, suit_les_regles_de_chasse) {
    const auto& cas = GetParam();
    const int port = ouvrir_port();
    module.a(0, cas.recu);
    ordo.avancer_jusqu_a(0);  // everything is in the port's buffer before the call
    EXPECT_EQ(attente_string(port, cas.attendu), cas.resultat);
    EXPECT_EQ(cas.recu.size() - carte.octets_en_attente(), cas.lus);
    EXPECT_EQ(carte.maintenant(), cas.delai_depasse ? carte_simulee::delai_lecture : 0);
}

INSTANTIATE_TEST_SUITE_P(
    cas, attente_string_test,
    testing::Values(
        cas_attente{"deux_octets_puis_le_texte", "xyMLDPrest", "MLDP", 0, 6, false},
        cas_attente{"le_texte_d_emblee", "Connected\r\n", "Connected", 0, 9, false},
        cas_attente{"un_faux_depart_consomme_l_octet_qui_echoue", "MMLDP", "MLDP", -1, 2, false},
        cas_attente{"un_texte_voisin_echoue_sur_sa_difference", "Connection End", "Connected", -1, 8,
                    false},
        cas_attente{"un_port_muet", "", "MLDP", -1, 0, true},
        cas_attente{"rien_d_attendu_parmi_ce_qui_arrive", "abc", "MLDP", -1, 3, true},
        cas_attente{"un_texte_coupe_par_le_silence", "MLD", "MLDP", -1, 3, true},
        cas_attente{"un_octet_ff_recu_vaut_255", "\xFF", "\xFF", 0, 1, false},
        cas_attente{"un_delai_depasse_n_est_jamais_ff", "", "\xFF", -1, 0, true},
        cas_attente{"un_texte_vide_est_vu_sans_rien_lire", "MLDP", "", 0, 0, false}),
    [](const auto& info) { return std::string(info.param.nom); });

using attente_jusqu_a_vu_test = banc;

TEST_F(attente_jusqu_a_vu_test, apres_un_faux_depart_la_chasse_reprend_au_troisieme_octet) {
    const int port = ouvrir_port();
    module.a(0, "MMLDP");
    module.a(secondes(25), "MLDP!");
    attendre_jusqu_a_voir(port, "MLDP");
    // "LDP" holds no M: the hunt drops it, waits through two time-outs, then sees the next MLDP.
    EXPECT_EQ(carte.maintenant(), secondes(25));
    EXPECT_EQ(carte.octets_en_attente(), 1u);
    EXPECT_EQ(carte.entrees(genre_entree::lecture).size(), 5u + 2u + 4u);
}

TEST_F(attente_jusqu_a_vu_test, un_port_muet_fait_attendre_delai_apres_delai) {
    const int port = ouvrir_port();
    module.a(secondes(95), "Connected");
    attendre_jusqu_a_voir(port, "Connected");
    EXPECT_EQ(carte.maintenant(), secondes(95));
    std::size_t delais = 0;
    for (const auto& e : carte.entrees(genre_entree::lecture)) {
        delais += e.resultat == -1;
    }
    EXPECT_EQ(delais, 9u);
}

}  // namespace
