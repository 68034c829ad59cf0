// quento-jumeau when things go wrong around it: a line that stops taking bytes, descriptors
// that run out, a wait that fails. Each ends with its own message and status, and nothing else
// of the installation stops.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/jumeau/outils_jumeau.h"
#include "tests/linux/outils.h"

namespace {

// The sanitizers' run-time checks take descriptors of their own (a pipe, to see whether memory
// can be read): under a limit of a few they report errors that are theirs.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sous_sanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sous_sanitizers = true;
#else
constexpr bool sous_sanitizers = false;
#endif
#else
constexpr bool sous_sanitizers = false;
#endif

using namespace std::chrono_literals;
constexpr auto garde_fou = 30s;  // only reached when the program is broken

// What `fd` (a pseudo-terminal's master side, a connection) receives within `borne`, up to
// `attendu`.
std::string recevoir(int maitre, std::string_view attendu, std::chrono::milliseconds borne) {
    std::string recus;
    const auto limite = std::chrono::steady_clock::now() + borne;
    while (recus.find(attendu) == std::string::npos && std::chrono::steady_clock::now() < limite) {
        pollfd surveille{maitre, POLLIN, 0};
        char bloc[256];
        if (::poll(&surveille, 1, 50) > 0) {
            const ssize_t n = ::read(maitre, bloc, sizeof bloc);
            if (n <= 0) {
                break;
            }
            recus.append(bloc, static_cast<std::size_t>(n));
        }
    }
    return recus;
}

// A line whose output is held (a stalled adapter, a paused virtual machine): its writes once
// held the whole emulated world, so that the peer's program stood still with it. Now the peer goes
// on, the stall is reported, what was to go out goes once the line takes bytes again, and a
// signal still ends the twin at once.
TEST(pannes_jumeau_test, une_ligne_qui_ne_prend_plus_rien_n_arrete_pas_le_reste) {
    // The peer reaches its wait for the link in some 4 s, the stall is told after 5 s: each
    // awaited with a wide margin, and the three within the tests' time limit when it is broken.
    constexpr auto borne = 15s;
    const dossier_temporaire dossier;
    paire_pty pty;
    ASSERT_TRUE(pty.prete());
    const descripteur temoin(::open(pty.esclave(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(temoin.valide());
    ASSERT_EQ(::tcflow(temoin.valeur(), TCOOFF), 0);  // nothing written to the slave goes out

    processus_jumeau jumeau(dossier.chemin(), {pty.esclave()});
    const std::string signale =
        std::string("quento-jumeau : ") + pty.esclave() + " ne prend plus rien depuis 5 s ; ce qui est à y écrire attend\n";
    EXPECT_TRUE(attendre_contenu(dossier.chemin() / "jumeau.out", "attente de la connexion au module centrale\n",
                                 borne))
        << "the peer's program has gone on: " << jumeau.sortie();
    EXPECT_TRUE(attendre_contenu(dossier.chemin() / "jumeau.err", signale, borne)) << jumeau.erreur();
    EXPECT_EQ(recevoir(pty.maitre(), "CMD\r\n", 200ms), "");

    ASSERT_EQ(::tcflow(temoin.valeur(), TCOON), 0);
    EXPECT_EQ(recevoir(pty.maitre(), "CMD\r\n", borne), "CMD\r\n");
    EXPECT_TRUE(attendre_contenu(dossier.chemin() / "jumeau.err",
                                 std::string("quento-jumeau : ") + pty.esclave() + " reprend\n", borne));

    // Held again, then told to stop: it ends, with the line still held.
    ASSERT_EQ(::tcflow(temoin.valeur(), TCOOFF), 0);
    ASSERT_EQ(::write(pty.maitre(), "sb,4\r", 5), 5);  // its module answers "AOK", which cannot go
    std::this_thread::sleep_for(200ms);
    jumeau.signaler(SIGTERM);
    EXPECT_EQ(jumeau.attendre(borne), 0);
    EXPECT_EQ(jumeau.erreur(), signale + "quento-jumeau : " + pty.esclave() + " reprend\n");
    ::tcflow(temoin.valeur(), TCOON);
}

// A client on the socket that sends and stops reading: the kernel's buffer for the connection
// counts each small write at several hundred bytes, so some 300 bytes of the module's answers
// fill it. The world went on then too; the stall is told, and its end once the client reads.
TEST(pannes_jumeau_test, un_client_qui_ne_lit_plus_n_arrete_pas_le_reste) {
    constexpr auto borne = 15s;
    constexpr int commandes = 400;  // each answered "AOK\r\n": 2000 bytes
    const dossier_temporaire dossier;
    const auto prise = dossier.chemin() / "jumeau.sock";
    processus_jumeau jumeau(dossier.chemin(), {prise.string()});
    ASSERT_TRUE(attendre_fichier(prise, borne)) << jumeau.erreur();
    descripteur central(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // A twin that no longer reads either (its reader waiting for the world) fills this side too.
    const timeval delai_envoi{std::chrono::duration_cast<std::chrono::seconds>(borne).count(), 0};
    ::setsockopt(central.valeur(), SOL_SOCKET, SO_SNDTIMEO, &delai_envoi, sizeof delai_envoi);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::strncpy(adresse.sun_path, prise.c_str(), sizeof adresse.sun_path - 1);
    ASSERT_EQ(::connect(central.valeur(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse), 0);
    // The module drops what reaches it while it boots: on a loaded machine the first commands
    // could come before its "CMD", as no central sends them.
    ASSERT_EQ(recevoir(central.valeur(), "CMD\r\n", borne), "CMD\r\n") << jumeau.erreur();
    for (int i = 0; i < commandes; ++i) {
        ASSERT_EQ(::send(central.valeur(), "sb,4\r", 5, MSG_NOSIGNAL), 5) << "command " << i << ": " << std::strerror(errno);
        std::this_thread::sleep_for(2ms);  // one command at a time, as a central sends them
    }

    const std::string signale =
        "quento-jumeau : " + prise.string() + " ne prend plus rien depuis 5 s ; ce qui est à y écrire attend\n";
    EXPECT_TRUE(attendre_contenu(dossier.chemin() / "jumeau.err", signale, borne)) << jumeau.erreur();
    EXPECT_TRUE(attendre_contenu(dossier.chemin() / "jumeau.out", "attente de la connexion au module centrale\n",
                                 borne))
        << "the peer's program has gone on: " << jumeau.sortie();

    std::string attendu;
    for (int i = 0; i < commandes; ++i) {
        attendu += "AOK\r\n";
    }
    EXPECT_EQ(recevoir(central.valeur(), attendu, borne), attendu);
    EXPECT_TRUE(attendre_contenu(dossier.chemin() / "jumeau.err", "quento-jumeau : " + prise.string() + " reprend\n",
                                 borne));
    jumeau.signaler(SIGTERM);
    EXPECT_EQ(jumeau.attendre(borne), 0);
    EXPECT_EQ(jumeau.erreur(), signale + "quento-jumeau : " + prise.string() + " reprend\n");
}

// Descriptors running out at every step of the start, one limit after another: each step that
// needs one says so and ends with its status. The line's stop descriptor, once made unchecked
// after the line was open, left a run that no signal could end (a limit of 6 did it).
TEST(pannes_jumeau_test, des_descripteurs_qui_manquent_a_chaque_etape_finissent_avec_leur_message) {
    if (sous_emulateur || sous_sanitizers) {
        GTEST_SKIP() << "the emulator or the sanitizers take descriptors of their own";
    }
    const std::string manque = std::strerror(EMFILE);
    bool vu_attentes = false;
    bool vu_ouverture = false;
    bool lancee = false;
    for (rlim_t limite = 4; limite <= 12 && !lancee; ++limite) {
        const dossier_temporaire dossier;
        paire_pty pty;
        ASSERT_TRUE(pty.prete());
        const descripteur temoin(::open(pty.esclave(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        processus_jumeau jumeau(dossier.chemin(), {pty.esclave()}, limite);
        const auto limite_attente = std::chrono::steady_clock::now() + garde_fou;
        std::optional<int> statut;
        std::string recus;
        while (!(statut = jumeau.attendre(10ms)) && recus.find("CMD\r\n") == std::string::npos &&
               std::chrono::steady_clock::now() < limite_attente) {
            recus += recevoir(pty.maitre(), "CMD\r\n", 10ms);
        }
        if (!statut) {
            // It runs: it ends on a signal, as any run does.
            ASSERT_NE(recus.find("CMD\r\n"), std::string::npos) << "limit " << limite << ": " << jumeau.erreur();
            jumeau.signaler(SIGTERM);
            EXPECT_EQ(jumeau.attendre(garde_fou), 0) << "limit " << limite;
            EXPECT_EQ(jumeau.erreur(), "") << "limit " << limite;
            lancee = true;
            continue;
        }
        const std::string erreur = jumeau.erreur();
        if (erreur == "quento-jumeau : impossible de préparer les attentes : " + manque + "\n") {
            vu_attentes = true;
            EXPECT_EQ(statut, 5) << "limit " << limite << ": " << erreur;
        } else {
            vu_ouverture = true;
            EXPECT_EQ(erreur, std::string("quento-jumeau : impossible d'ouvrir ") + pty.esclave() + " : " + manque + "\n")
                << "limit " << limite;
            EXPECT_EQ(statut, 3) << "limit " << limite;
        }
    }
    EXPECT_TRUE(lancee) << "a limit high enough lets it run";
    EXPECT_TRUE(vu_attentes);
    EXPECT_TRUE(vu_ouverture);
}

// The main thread's wait for the end failing: once read as "the peer's program ended", status 0.
// poll() fails with EINVAL when it is given more descriptors than RLIMIT_NOFILE allows; lowered
// from outside, the limit is checked again when a stop and a continue restart the wait.
TEST(pannes_jumeau_test, une_attente_de_la_fin_qui_echoue_finit_avec_le_statut_5) {
    if (sous_emulateur || sous_sanitizers) {
        GTEST_SKIP() << "the emulator's own waits, or the sanitizers' checks, would fail first";
    }
    const dossier_temporaire dossier;
    const auto trace = dossier.chemin() / "trace.txt";
    paire_pty pty;
    ASSERT_TRUE(pty.prete());
    const descripteur temoin(::open(pty.esclave(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    processus_jumeau jumeau(dossier.chemin(), {"--trace", trace.string(), pty.esclave()});
    ASSERT_EQ(recevoir(pty.maitre(), "CMD\r\n", garde_fou), "CMD\r\n") << jumeau.erreur();

    rlimit une{};
    ASSERT_EQ(::prlimit(jumeau.pid(), RLIMIT_NOFILE, nullptr, &une), 0);
    une.rlim_cur = 1;
    ASSERT_EQ(::prlimit(jumeau.pid(), RLIMIT_NOFILE, &une, nullptr), 0) << std::strerror(errno);
    jumeau.signaler(SIGSTOP);
    jumeau.signaler(SIGCONT);

    EXPECT_EQ(jumeau.attendre(garde_fou), 5);
    EXPECT_EQ(jumeau.erreur(), "quento-jumeau : l'attente de la fin a échoué : " + std::string(std::strerror(EINVAL)) + "\n");
    EXPECT_TRUE(attendre_contenu(trace, "jumeau       fin               attente en échec : " +
                                            std::string(std::strerror(EINVAL)) + "\n",
                                 1s))
        << contenu(trace);
}

}  // namespace
