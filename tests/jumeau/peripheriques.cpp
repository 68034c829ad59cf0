// The twin serving several peripheral boards among neighbours: a real central's scan hears each
// board at the address the central's configuration lists, beside neighbours of both address types.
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

TEST(peripheriques_jumeau_test, le_scan_entend_chaque_carte_configuree_parmi_les_voisins) {
    const dossier_temporaire dossier;
    const auto trace = dossier.chemin() / "trace.txt";
    const auto configuration = dossier.chemin() / "centrale.conf";
    std::ofstream(configuration) << "pair = 00:1e:c0:00:00:01 salon\npair = 001EC0000002 grenier\n";
    paire_pty centrale;
    paire_pty jumelle;
    ASSERT_TRUE(centrale.prete() && jumelle.prete());
    const descripteur temoin_centrale(::open(centrale.esclave(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    const descripteur temoin_jumelle(::open(jumelle.esclave(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    cable_null_modem cable(centrale.maitre(), jumelle.maitre());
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
