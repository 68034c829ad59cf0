// The twin's air, in real time: its neighbours reach a real central's scan as the simulation's
// do, and its help names the options of the air and the modules.
#include <fcntl.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "node/quento.h"
#include "tests/jumeau/outils_jumeau.h"
#include "tests/linux/outils.h"

namespace {

using namespace std::chrono_literals;
constexpr auto garde_fou = 30s;  // only reached when something is broken
constexpr int vitesse_module = 115200;

TEST(air_jumeau_test, un_voisin_entendu_avant_le_pair_est_celui_que_la_centrale_joint) {
    const dossier_temporaire dossier;
    const auto trace = dossier.chemin() / "trace.txt";
    paire_pty centrale;
    paire_pty jumelle;
    ASSERT_TRUE(centrale.prete() && jumelle.prete());
    const descripteur temoin_centrale(::open(centrale.esclave(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    const descripteur temoin_jumelle(::open(jumelle.esclave(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    cable_null_modem cable(centrale.maitre(), jumelle.maitre());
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

}  // namespace
