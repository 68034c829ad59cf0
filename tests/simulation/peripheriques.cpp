// Several peripheral boards in one installation: each its own address, signal and temperature,
// each running the peer's program, heard by the central's scan among the neighbours; the central's
// configuration gives them its peers' addresses.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "central/boucle_pairs.h"
#include "scenario/options_pair.h"
#include "scenario/peripheriques.h"
#include "simulation/installation.h"

namespace {

struct course {
    std::unique_ptr<installation> simulee;
    bilan_installation bilan;
    std::string trace;
};

course executer(const scenario& s) {
    std::ostringstream trace;
    auto simulee = std::make_unique<installation>(s);
    simulee->tracer(trace);
    const bilan_installation bilan = simulee->executer();
    return {std::move(simulee), bilan, trace.str()};
}

bool montre(const std::string& trace, const std::string& ligne) { return trace.find(ligne + "\n") != std::string::npos; }

configuration_centrale configuration(const std::vector<std::string>& adresses) {
    configuration_centrale c;
    for (const auto& a : adresses) {
        c.pairs.push_back({.adresse = a, .nom = "", .ligne = c.pairs.size() + 1});
    }
    return c;
}

// Each board past the first, in the order of the table: a room of its own.
TEST(peripheriques_test, chaque_carte_a_son_adresse_son_signal_et_sa_temperature) {
    scenario s;
    s.peripheriques = peripheriques_max;
    const struct {
        const char* nom;
        const char* adresse;
        int signal;
        double temperature;
    } attendus[] = {
        {"peripherique", "001EC0A1B2C3", -79, 21.5},   {"peripherique2", "001EC0A1B2C4", -70, 19.0},
        {"peripherique3", "001EC0A1B2C5", -84, 23.5},  {"peripherique4", "001EC0A1B2C6", -65, 17.0},
        {"peripherique5", "001EC0A1B2C7", -88, 25.0},  {"peripherique6", "001EC0A1B2C8", -74, 20.5},
        {"peripherique7", "001EC0A1B2C9", -92, 16.5},  {"peripherique8", "001EC0A1B2CA", -61, 22.0},
    };
    ASSERT_EQ(std::size(attendus), peripheriques_max);
    for (std::size_t i = 0; i < peripheriques_max; ++i) {
        const profil_peripherique p = profil_du_peripherique(s, i);
        EXPECT_EQ(p.nom, attendus[i].nom) << i;
        EXPECT_EQ(p.adresse, attendus[i].adresse) << i;
        EXPECT_EQ(p.signal_dbm, attendus[i].signal) << i;
        EXPECT_EQ(p.temperature, attendus[i].temperature) << i;
    }
    // Counted on from the peer's own address, past FFFF back to 0000.
    s.adresse_pair = "01234567FFFE";
    EXPECT_EQ(profil_du_peripherique(s, 1).adresse, "01234567FFFF");
    EXPECT_EQ(profil_du_peripherique(s, 2).adresse, "012345670000");
}

TEST(peripheriques_test, le_scan_de_la_centrale_entend_chaque_carte_et_chacune_fait_tourner_le_programme_du_pair) {
    scenario s;
    s.peripheriques = 3;
    const course c = executer(s);
    // Without a configuration the central takes the first line, the peer's, as it does today.
    EXPECT_EQ(c.bilan.statut_processus(), 0);
    EXPECT_EQ(c.simulee->console_centrale().sortie(), "21.5\t-79\t001EC0A1B2C3\n");
    EXPECT_EQ(c.simulee->peripheriques(), 3u);
    EXPECT_TRUE(montre(c.trace, "centrale     module emet       \"001EC0A1B2C3,0,-4F\\r\\n\""));
    EXPECT_TRUE(montre(c.trace, "centrale     module emet       \"001EC0A1B2C4,0,-46\\r\\n\""));
    EXPECT_TRUE(montre(c.trace, "centrale     module emet       \"001EC0A1B2C5,0,-54\\r\\n\""));
    for (const char* nom : {"peripherique", "peripherique2", "peripherique3"}) {
        EXPECT_TRUE(montre(c.trace, std::string(nom) + " console sortie    \"reboot effectuer\"")) << nom;
    }
    // The others wait for a central that reads one board: the run ends with the central program.
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(c.simulee->console_peripherique(i).sortie(),
                  "reboot\nreboot effectuer\nattente de la connexion au module centrale\n")
            << i;
    }
    EXPECT_EQ(c.bilan.programmes_abandonnes, 2u);
    EXPECT_EQ(c.simulee->module_peripherique(2)->adresse(), "001EC0A1B2C5");
    EXPECT_EQ(c.simulee->module_peripherique(3), nullptr);
}

// The capture gives each board its lines under its name; the picture draws the others in the
// peripheral's lane, each text named after its board.
TEST(peripheriques_test, la_capture_et_l_image_montrent_chaque_carte) {
    scenario s;
    s.peripheriques = 3;
    std::ostringstream capture;
    std::ostringstream image;
    installation simulee(s);
    simulee.capturer(capture);
    simulee.dessiner(image, "essai");
    simulee.executer();
    for (const char* nom : {"peripherique", "peripherique2", "peripherique3"}) {
        for (const char* ligne : {".uart_rx $end", ".uart_tx $end", ".broche0 $end", ".etat_module $end"}) {
            EXPECT_NE(capture.str().find(std::string(" ") + nom + ligne), std::string::npos) << nom << ligne;
        }
    }
    EXPECT_EQ(capture.str().find("peripherique4"), std::string::npos);
    for (const char* texte : {"peripherique2 : reboot effectuer", "peripherique3 : reboot effectuer",
                              "peripherique2 : CMD\\r\\n"}) {
        EXPECT_NE(image.str().find(texte), std::string::npos) << texte;
    }
    EXPECT_EQ(image.str().find("peripherique : "), std::string::npos);  // the first board's texts as today
}

TEST(peripheriques_test, une_seule_carte_donne_la_course_d_aujourd_hui) {
    scenario une;
    une.peripheriques = 1;
    EXPECT_EQ(executer(une).trace, executer(scenario{}).trace);
}

TEST(peripheriques_test, sans_pair_aucune_carte_peripherique) {
    scenario s;
    s.pair_present = false;
    s.peripheriques = 4;
    s.limite_tentatives = 1;
    const course c = executer(s);
    EXPECT_EQ(c.simulee->peripheriques(), 0u);
    EXPECT_EQ(c.trace.find("peripherique"), std::string::npos);
}

// The boards take the listed addresses in the file's order; a board past the list keeps an
// address of its own, and "--adresse" still names the first board.
TEST(peripheriques_test, les_cartes_prennent_les_adresses_de_la_configuration) {
    scenario s;
    s.peripheriques = 3;
    s.configuration = configuration({"001EC0000001", "6D2E91B0FFFF"});
    EXPECT_EQ(profil_du_peripherique(s, 0).adresse, "001EC0000001");
    EXPECT_EQ(profil_du_peripherique(s, 1).adresse, "6D2E91B0FFFF");
    EXPECT_EQ(profil_du_peripherique(s, 2).adresse, "001EC0A1B2C5");
    EXPECT_EQ(profil_du_peripherique(s, 1).signal_dbm, -70);  // the room's, whatever its address

    s.adresse_pair = "0123456789AB";
    s.adresse_pair_donnee = true;
    EXPECT_EQ(profil_du_peripherique(s, 0).adresse, "0123456789AB");
    EXPECT_EQ(profil_du_peripherique(s, 1).adresse, "6D2E91B0FFFF");

    scenario vide;
    vide.configuration = configuration({});
    EXPECT_EQ(profil_du_peripherique(vide, 0).adresse, "001EC0A1B2C3");
}

// `peripheriques` boards among six neighbours, each heard at its advertising events drawn from
// `graine`, within the unit's five minutes.
scenario parmi_les_voisins(std::size_t peripheriques, std::uint32_t graine) {
    scenario s;
    s.peripheriques = peripheriques;
    s.voisins = 6;
    s.intervalle_annonce = millisecondes(100);
    s.graine = graine;
    s.duree_max = secondes(300);
    return s;
}

// Among the neighbours, with a seed: the same run twice, every board at the same instants.
TEST(peripheriques_test, la_meme_graine_donne_la_meme_course_avec_plusieurs_cartes_et_des_voisins) {
    scenario s = parmi_les_voisins(3, 5);
    const course a = executer(s);
    EXPECT_EQ(a.trace, executer(s).trace);
    s.graine = 6;
    EXPECT_NE(a.trace, executer(s).trace);
}

// The central handed the configuration reads each listed board in turn, neighbours or not.
TEST(peripheriques_test, avec_la_configuration_la_centrale_lit_chaque_carte_listee) {
    scenario s = parmi_les_voisins(2, 2);
    s.configuration = configuration({"001EC0000001", "001EC0000002"});
    const course c = executer(s);
    EXPECT_EQ(c.bilan.statut_processus(), 0);
    EXPECT_EQ(c.simulee->console_centrale().sortie(), "21.5\t-79\t001EC0000001\n19.0\t-70\t001EC0000002\n");
    EXPECT_EQ(c.simulee->console_centrale().erreur(), "");
    EXPECT_TRUE(montre(c.trace, "centrale     envoi             [5] \"E,0,001EC0000001\\r\""));
    EXPECT_TRUE(montre(c.trace, "centrale     envoi             [5] \"E,0,001EC0000002\\r\""));
    EXPECT_EQ(c.trace.find("E,0,5C497D"), std::string::npos);  // never a neighbour
}

TEST(peripheriques_test, une_carte_listee_absente_est_dite_et_les_autres_lues) {
    scenario s;
    s.peripheriques = 1;
    s.duree_max = secondes(600);
    s.configuration = configuration({"001EC0000001", "001EC0000002"});
    s.configuration->pairs[1].nom = "grenier";
    const course c = executer(s);
    EXPECT_EQ(c.simulee->console_centrale().sortie(), "21.5\t-79\t001EC0000001\n");
    EXPECT_EQ(c.simulee->console_centrale().erreur(), "Pair 001EC0000002 (grenier) : non entendu\n");
    EXPECT_EQ(c.bilan.fin, bilan_installation::issue::terminee);
    EXPECT_EQ(c.bilan.statut_central, statut_lecture_partielle);
    EXPECT_EQ(c.bilan.statut_processus(), statut_simulation::lecture_partielle);
}

// --- The options ---

struct cas_option {
    const char* nom;
    std::vector<std::string> arguments;
    bool lue;
    std::size_t peripheriques;
};

void PrintTo(const cas_option& c, std::ostream* os) { *os << c.nom; }

class option_peripheriques_test : public testing::TestWithParam<cas_option> {};

TEST_P(option_peripheriques_test, bornes) {
    const cas_option& c = GetParam();
    scenario s;
    std::size_t i = 0;
    std::string erreur;
    const lecture_option lue = lire_option_pair(c.arguments, i, s, erreur);
    EXPECT_EQ(lue, c.lue ? lecture_option::lue : lecture_option::fausse);
    EXPECT_EQ(s.peripheriques, c.peripheriques);
    EXPECT_EQ(erreur, c.lue ? "" : "valeur invalide pour --peripheriques : " + c.arguments[1]);
}

INSTANTIATE_TEST_SUITE_P(valeurs, option_peripheriques_test,
                         testing::Values(cas_option{"une", {"--peripheriques", "1"}, true, 1},
                                         cas_option{"huit", {"--peripheriques", "8"}, true, 8},
                                         cas_option{"zero", {"--peripheriques", "0"}, false, 1},
                                         cas_option{"neuf", {"--peripheriques", "9"}, false, 1},
                                         cas_option{"negatif", {"--peripheriques", "-2"}, false, 1},
                                         cas_option{"en_lettres", {"--peripheriques", "deux"}, false, 1}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
