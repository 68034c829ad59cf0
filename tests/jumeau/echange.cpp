// Whole exchanges in real time: the central's own code on the Linux back end, on a
// pseudo-terminal, against quento-jumeau on the other end of a null-modem cable (a second
// pseudo-terminal, or the twin's socket). Each exchange is run once: it takes the seconds of
// pauses the central and the peer must make.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "central/date_systeme.h"
#include "central/echange_central.h"
#include "node/quento.h"
#include "tests/jumeau/outils_jumeau.h"
#include "tests/linux/outils.h"
#include "tests/vues/lecture_vcd.h"

namespace {

using namespace std::chrono_literals;
constexpr auto garde_fou = 30s;  // only reached when something is broken
constexpr int vitesse_module = 115200;
constexpr int tentatives_max = 3;

// A trace line without its time.
bool trace_montre(const std::string& trace, const std::string& ligne) {
    return trace.find("  " + ligne + "\n") != std::string::npos;
}

descripteur se_connecter(const std::filesystem::path& chemin) {
    descripteur s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, chemin.c_str(), sizeof a.sun_path - 1);
    if (::connect(s.valeur(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        return descripteur();
    }
    return s;
}

TEST(echange_jumeau_test, sur_un_terminal_la_centrale_recoit_la_ligne_du_pair) {
    const dossier_temporaire dossier;
    const auto trace = dossier.chemin() / "trace.txt";
    const auto capture = dossier.chemin() / "capture.vcd";
    paire_pty centrale;
    paire_pty jumelle;
    ASSERT_TRUE(centrale.prete() && jumelle.prete());
    // Held open so that neither master sees a hang-up while its slave changes hands.
    const descripteur temoin_centrale(::open(centrale.esclave(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    const descripteur temoin_jumelle(::open(jumelle.esclave(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios avant{};
    ASSERT_EQ(::tcgetattr(temoin_jumelle.valeur(), &avant), 0);

    cable_null_modem cable(centrale.maitre(), jumelle.maitre());
    processus_jumeau jumeau(dossier.chemin(),
                            {"--trace", trace.string(), "--vcd", capture.string(), jumelle.esclave()});
    // The twin wakes the central's module as soon as its line is open: "CMD" says it is ready.
    ASSERT_TRUE(cable.attendre_de_b("CMD\r\n", garde_fou)) << jumeau.erreur();

    const int port = serialOpen(centrale.esclave(), vitesse_module);
    ASSERT_GE(port, 0) << std::strerror(errno);
    // As the central program does, a scan that came back empty is tried again: on a loaded
    // machine the twin may answer a scan late. The first attempt is the one expected to do.
    testing::internal::CaptureStdout();
    issue_echange issue = issue_echange::probleme_connexion;
    for (int tentative = 0; tentative < tentatives_max && issue != issue_echange::echange_termine; ++tentative) {
        Quento quento;
        issue = echange_central(quento, port, date_systeme());
    }
    const std::string ligne = testing::internal::GetCapturedStdout();
    serialClose(port);

    EXPECT_EQ(issue, issue_echange::echange_termine);
    EXPECT_EQ(ligne, "21.5\t-79\t001EC0A1B2C3\n");

    // The healthy peer now spends minutes in read time-outs for a date nobody sends: stopped
    // once the end marker has reached the twin.
    EXPECT_TRUE(attendre_contenu(trace, "centrale     envoi             \"deco\"\n", garde_fou));
    jumeau.signaler(SIGTERM);
    EXPECT_EQ(jumeau.attendre(garde_fou), 0);
    EXPECT_EQ(jumeau.erreur(), "");
    EXPECT_EQ(jumeau.sortie(),
              "reboot\nreboot effectuer\nattente de la connexion au module centrale\n"
              "Connect\xC3\xA9 au module centrale\nMLDP actif\n");

    const std::string lue = contenu(trace);
    for (const std::string& attendue : {
             std::string("jumeau       ligne             port ") + jumelle.esclave(),
             std::string("centrale     module emet       \"CMD\\r\\n\""),
             std::string("centrale     envoi             \"sb,4\\r\""),
             std::string("centrale     envoi             \"sr,92000000\\r\""),
             std::string("centrale     module emet       \"001EC0A1B2C3,0,-4F\\r\\n\""),
             std::string("peripherique niveau            broche 2 niveau 1"),
             std::string("centrale     module emet       \"MLDP\\r\\n\""),
             std::string("peripherique envoi             [5] \"21.500000\""),
             std::string("centrale     envoi             \"deco\""),
             std::string("jumeau       fin               arrêt demandé (SIGTERM)"),
         }) {
        EXPECT_TRUE(trace_montre(lue, attendue)) << attendue << "\n" << lue;
    }

    // The capture, from the same events: a receiver on each line hears what the trace says.
    const auto signaux = lire_vcd(contenu(capture));
    const auto octets = [&](const std::string& nom) {
        std::string texte;
        for (const auto& [quand, octet] : recevoir_uart(signaux.at(nom), vitesse_module)) {
            texte += static_cast<char>(octet);
        }
        return texte;
    };
    const std::string envoyes = octets("centrale.uart_tx");
    const std::string imprimes = octets("centrale.uart_rx");
    EXPECT_NE(envoyes.find("sb,4\rsf,1\r"), std::string::npos) << envoyes;
    EXPECT_TRUE(envoyes.ends_with("deco")) << envoyes;
    EXPECT_TRUE(imprimes.starts_with("CMD\r\n")) << imprimes;
    EXPECT_NE(imprimes.find("001EC0A1B2C3,0,-4F\r\n"), std::string::npos) << imprimes;
    EXPECT_NE(octets("peripherique.uart_tx").find("21.500000"), std::string::npos);
    EXPECT_EQ(signaux.at("peripherique.broche2").back().second, "1");  // still in data mode when stopped

    termios apres{};
    ASSERT_EQ(::tcgetattr(temoin_jumelle.valeur(), &apres), 0);
    EXPECT_EQ(apres.c_lflag, avant.c_lflag);
    EXPECT_EQ(apres.c_iflag, avant.c_iflag);
    EXPECT_EQ(apres.c_cflag, avant.c_cflag);
}

TEST(echange_jumeau_test, sur_une_prise_la_date_transmise_et_le_pair_termine_il_s_arrete_seul) {
    const dossier_temporaire dossier;
    const auto trace = dossier.chemin() / "trace.txt";
    const auto prise = dossier.chemin() / "jumeau.sock";
    paire_pty centrale;
    ASSERT_TRUE(centrale.prete());
    const descripteur temoin_centrale(::open(centrale.esclave(), O_RDWR | O_NOCTTY | O_CLOEXEC));

    processus_jumeau jumeau(dossier.chemin(), {"--synchronisation", "--trace", trace.string(), prise.string()});
    ASSERT_TRUE(attendre_fichier(prise, garde_fou)) << jumeau.erreur();
    const descripteur connexion = se_connecter(prise);
    ASSERT_TRUE(connexion.valide()) << std::strerror(errno);
    cable_null_modem cable(centrale.maitre(), connexion.valeur());
    ASSERT_TRUE(cable.attendre_de_b("CMD\r\n", garde_fou)) << jumeau.erreur();

    const int port = serialOpen(centrale.esclave(), vitesse_module);
    ASSERT_GE(port, 0) << std::strerror(errno);
    const std::string date = date_systeme();
    Quento quento;
    testing::internal::CaptureStdout();
    quento.initialisation_centrale(port);
    quento.synchronisation_C(port, date);
    const std::string sortie = testing::internal::GetCapturedStdout();
    serialClose(port);
    EXPECT_EQ(sortie, "Synchronisation en cour\nSyncronisation termin\xC3\xA9""e\n");

    // The peer sets its clock chip from the date and its program ends: so does the twin.
    EXPECT_EQ(jumeau.attendre(garde_fou), 0);
    EXPECT_EQ(jumeau.erreur(), "");
    EXPECT_EQ(jumeau.sortie(), "reboot\nreboot effectuer\nSynchronisation en cour\n");
    EXPECT_FALSE(std::filesystem::exists(prise));

    const std::string lue = contenu(trace);
    const std::string annee = date.substr(22, 2);  // "... 2026": register 6 holds the year in BCD
    for (const std::string& attendue : {
             "jumeau       ligne             prise " + prise.string(),
             "centrale     envoi             \"" + date.substr(0, 24) + "\"",
             "peripherique ecriture registre [3] 0x68 reg 6 <- 0x" + annee,
             std::string("jumeau       fin               programme du pair terminé"),
         }) {
        EXPECT_TRUE(trace_montre(lue, attendue)) << attendue << "\n" << lue;
    }
}

}  // namespace
