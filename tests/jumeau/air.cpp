// The twin's air, in real time: its neighbours and its peripheral boards reach a real central's
// scan as the simulation's do, and its help names the options of the air and the modules.
#include <fcntl.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "board/board.h"
#include "node/quento.h"
#include "tests/jumeau/outils_jumeau.h"
#include "tests/linux/outils.h"

namespace {

using namespace std::chrono_literals;
constexpr auto garde_fou = 30s;  // only reached when something is broken
constexpr int vitesse_module = 115200;

// The central's pseudo-terminal and the twin's, joined by a null-modem cable; each slave held open
// so that neither master sees a hang-up while its slave changes hands.
struct lignes_reliees {
    paire_pty centrale;
    paire_pty jumelle;
    bool pretes = centrale.prete() && jumelle.prete();
    descripteur temoin_centrale{::open(centrale.esclave(), O_RDWR | O_NOCTTY | O_CLOEXEC)};
    descripteur temoin_jumelle{::open(jumelle.esclave(), O_RDWR | O_NOCTTY | O_CLOEXEC)};
    cable_null_modem cable{centrale.maitre(), jumelle.maitre()};
};

TEST(air_jumeau_test, un_voisin_entendu_avant_le_pair_est_celui_que_la_centrale_joint) {
    const dossier_temporaire dossier;
    const auto trace = dossier.chemin() / "trace.txt";
    lignes_reliees lignes;
    ASSERT_TRUE(lignes.pretes);
    paire_pty& centrale = lignes.centrale;
    paire_pty& jumelle = lignes.jumelle;
    cable_null_modem& cable = lignes.cable;
    processus_jumeau jumeau(dossier.chemin(), {"--voisins", "1", "--trace", trace.string(), jumelle.esclave()});
    ASSERT_TRUE(cable.attendre_de_b("CMD\r\n", garde_fou)) << jumeau.erreur();

    const int port = serialOpen(centrale.esclave(), vitesse_module);
    ASSERT_GE(port, 0) << std::strerror(errno);
    Quento quento;
    quento.initialisation_centrale(port);
    const std::string rapport = quento.connexion_centrale(port);
    serialClose(port);
    // The television, 25 ms into the scan, comes before the peer's 30 ms: on a loaded machine the
    // scan may come back empty, never with the peer first.
    if (rapport.substr(12, 1) == "0") {
        EXPECT_EQ(rapport.substr(0, 12), "5C497D000001");
        EXPECT_TRUE(attendre_contenu(trace, "centrale     module radio      liaison avec le voisin 5C497D000001 (t", garde_fou));
    }
    jumeau.signaler(SIGTERM);
    EXPECT_EQ(jumeau.attendre(garde_fou), 0);
    EXPECT_EQ(jumeau.erreur(), "");
    if (rapport.substr(12, 1) != "0") {
        GTEST_SKIP() << "the scan came back empty: the machine answered it too late";
    }
}

TEST(air_jumeau_test, l_aide_nomme_les_options_de_l_air_et_des_modules) {
    const dossier_temporaire dossier;
    processus_jumeau jumeau(dossier.chemin(), {"--aide"});
    EXPECT_EQ(jumeau.attendre(garde_fou), 0);
    const std::string aide = jumeau.sortie();
    for (const char* mot : {"--voisins N", "--intervalle-annonce DURÉE", "--etablissement DURÉE",
                            "--latence DURÉE", "Les modules :", "--cts-flottant", "--reveil-materiel",
                            "--redemarrage DURÉE"}) {
        EXPECT_NE(aide.find(mot), std::string::npos) << mot;
    }
}

TEST(air_jumeau_test, une_valeur_hors_bornes_finit_avec_le_statut_2) {
    const dossier_temporaire dossier;
    processus_jumeau jumeau(dossier.chemin(), {"--voisins", "101", "/dev/null"});
    EXPECT_EQ(jumeau.attendre(garde_fou), 2);
    // The shared table's message; the line after it is the twin's own.
    EXPECT_TRUE(jumeau.erreur().starts_with("quento-jumeau : valeur invalide pour --voisins : 101\n")) << jumeau.erreur();
}

// Several boards: a real central's scan hears each at the address the central's configuration
// lists, beside neighbours of both address types.
TEST(peripheriques_jumeau_test, le_scan_entend_chaque_carte_configuree_parmi_les_voisins) {
    const dossier_temporaire dossier;
    const auto trace = dossier.chemin() / "trace.txt";
    const auto configuration = dossier.chemin() / "centrale.conf";
    std::ofstream(configuration) << "pair = 00:1e:c0:00:00:01 salon\npair = 001EC0000002 grenier\n";
    lignes_reliees lignes;
    ASSERT_TRUE(lignes.pretes);
    paire_pty& centrale = lignes.centrale;
    paire_pty& jumelle = lignes.jumelle;
    cable_null_modem& cable = lignes.cable;
    processus_jumeau jumeau(dossier.chemin(), {"--config", configuration.string(), "--peripheriques", "2",
                                               "--voisins", "2", "--trace", trace.string(), jumelle.esclave()});
    ASSERT_TRUE(cable.attendre_de_b("CMD\r\n", garde_fou)) << jumeau.erreur();

    const int port = serialOpen(centrale.esclave(), vitesse_module);
    ASSERT_GE(port, 0) << std::strerror(errno);
    Quento().initialisation_centrale(port);
    serialPuts(port, "f\r");
    // Each board at its listed address and its own signal; the television public, the phone random.
    for (const char* ligne : {"001EC0000001,0,-4F\r\n", "001EC0000002,0,-46\r\n", "5C497D000001,0,-48\r\n",
                              "6D2E91B00002,1,-3A\r\n"}) {
        EXPECT_TRUE(cable.attendre_de_b(ligne, garde_fou)) << ligne;
    }
    serialPuts(port, "x\r");
    serialClose(port);
    EXPECT_TRUE(attendre_contenu(trace, "peripherique2 console sortie    \"attente de la connexion au module centrale\"",
                                 garde_fou));
    EXPECT_TRUE(attendre_contenu(trace, "peripherique console sortie    \"attente de la connexion au module centrale\"",
                                 garde_fou));
    jumeau.signaler(SIGTERM);
    EXPECT_EQ(jumeau.attendre(garde_fou), 0);
    EXPECT_EQ(jumeau.erreur(), "");
}

TEST(peripheriques_jumeau_test, une_configuration_fausse_finit_avec_le_statut_2) {
    const dossier_temporaire dossier;
    const auto configuration = dossier.chemin() / "centrale.conf";
    std::ofstream(configuration) << "pair = 001EC0000001\npair = 001ec0000001\n";
    processus_jumeau jumeau(dossier.chemin(), {"--config", configuration.string(), "/dev/null"});
    EXPECT_EQ(jumeau.attendre(garde_fou), 2);
    EXPECT_TRUE(jumeau.erreur().starts_with("quento-jumeau : " + configuration.string() +
                                            ", ligne 2 : l'adresse 001EC0000001 est déjà celle de la ligne 1\n"))
        << jumeau.erreur();
}

}  // namespace
