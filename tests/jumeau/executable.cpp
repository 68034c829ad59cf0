// quento-jumeau as a user runs it: its help, a wrong command line, a line it cannot open, a
// second twin on a socket in use, and a stop before anyone has connected.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/jumeau/outils_jumeau.h"
#include "tests/linux/outils.h"

namespace {

using namespace std::chrono_literals;
constexpr auto garde_fou = 30s;  // only reached when the program is broken

const std::string essayez = "\nEssayez « quento-jumeau --aide ».\n";

TEST(executable_jumeau_test, l_aide_decrit_la_ligne_chaque_option_et_les_statuts) {
    const dossier_temporaire dossier;
    for (const char* option : {"--aide", "--help"}) {
        processus_jumeau jumeau(dossier.chemin(), {option});
        EXPECT_EQ(jumeau.attendre(garde_fou), 0);
        EXPECT_EQ(jumeau.erreur(), "");
        const std::string aide = jumeau.sortie();
        for (const char* mot : {"Utilisation : quento-jumeau [OPTION]... [--] LIGNE", "--adresse HEX12", "--signal DBM",
                                "--temperature DEG", "--retard DURÉE", "--sans-pair", "--pair-muet",
                                "--synchronisation", "--trace FICHIER", "--vcd FICHIER", "--decouverte DURÉE",
                                "--graine N", "-chardev socket", "sont prises hautes", "LIGNE.lock",
                                "$XDG_RUNTIME_DIR/quento.sock", "un autre utilisateur peut prendre le nom",
                                "Code de sortie", "  3   la ligne ne peut être ouverte",
                                "  5   le système refuse", "la fin des options : ce qui suit est LIGNE"}) {
            EXPECT_NE(aide.find(mot), std::string::npos) << mot;
        }
        // The options of quento-simulation that have no meaning on a real line.
        for (const char* mot : {"--sans-module", "--panne", "--tentatives", "--duree"}) {
            EXPECT_EQ(aide.find(mot), std::string::npos) << mot;
        }
    }
}

struct cas_usage {
    const char* nom;
    std::vector<std::string> arguments;
    std::string erreur;
};

void PrintTo(const cas_usage& c, std::ostream* os) { *os << c.nom; }

class usage_jumeau_test : public testing::TestWithParam<cas_usage> {};

TEST_P(usage_jumeau_test, une_ligne_de_commande_fausse_finit_avec_le_statut_2) {
    const dossier_temporaire dossier;
    processus_jumeau jumeau(dossier.chemin(), GetParam().arguments);
    EXPECT_EQ(jumeau.attendre(garde_fou), 2);
    EXPECT_EQ(jumeau.sortie(), "");
    EXPECT_EQ(jumeau.erreur(), "quento-jumeau : " + GetParam().erreur + essayez);
}

INSTANTIATE_TEST_SUITE_P(
    erreurs, usage_jumeau_test,
    testing::Values(
        cas_usage{"sans_ligne", {}, "ligne série manquante : un périphérique série ou le chemin d'une prise"},
        cas_usage{"deux_lignes", {"/dev/ttyUSB0", "/dev/ttyUSB1"}, "une seule ligne série, « /dev/ttyUSB1 » en trop"},
        cas_usage{"option_inconnue", {"--bavard", "/dev/ttyUSB0"}, "option non reconnue « --bavard »"},
        cas_usage{"option_de_la_simulation_seule", {"--tentatives", "3", "/dev/ttyUSB0"},
                  "option non reconnue « --tentatives »"},
        // The peer's options are read by the table quento-simulation shares, in its words; so is
        // a missing value for the twin's own --trace and --vcd.
        cas_usage{"valeur_manquante", {"/dev/ttyUSB0", "--adresse"}, "l'option --adresse demande une valeur"},
        cas_usage{"trace_sans_fichier", {"/dev/ttyUSB0", "--trace"}, "l'option --trace demande une valeur"},
        cas_usage{"capture_sans_fichier", {"/dev/ttyUSB0", "--vcd"}, "l'option --vcd demande une valeur"},
        cas_usage{"graine_trop_grande", {"--graine", "4294967296", "/dev/ttyUSB0"},
                  "valeur invalide pour --graine : 4294967296"},
        cas_usage{"signal_positif", {"--signal", "5", "/dev/ttyUSB0"}, "valeur invalide pour --signal : 5"},
        cas_usage{"retard_sans_nombre", {"--retard", "min", "/dev/ttyUSB0"}, "valeur invalide pour --retard : min"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(executable_jumeau_test, une_ligne_nommee_apres_deux_tirets_peut_commencer_par_un_tiret) {
    const dossier_temporaire dossier;
    processus_jumeau jumeau(dossier.chemin(), {"--", "-ligne"});
    ASSERT_TRUE(attendre_fichier(dossier.chemin() / "-ligne", garde_fou)) << jumeau.erreur();
    jumeau.signaler(SIGTERM);
    EXPECT_EQ(jumeau.attendre(garde_fou), 0);
}

// The timeline and the capture: a file that cannot be made stops the twin before anything else.
TEST(executable_jumeau_test, une_trace_ou_une_capture_qu_on_ne_peut_creer_finit_avec_le_statut_2) {
    for (const std::string option : {"--trace", "--vcd"}) {
        const dossier_temporaire dossier;
        processus_jumeau jumeau(dossier.chemin(), {option, "/nonexistent/dir/vue", "/dev/ttyUSB0"});
        EXPECT_EQ(jumeau.attendre(garde_fou), 2) << option;
        EXPECT_EQ(jumeau.erreur(), "quento-jumeau : impossible d'écrire /nonexistent/dir/vue : fichier ou dossier introuvable\n")
            << option;
    }
}

struct cas_ligne {
    const char* nom;
    const char* relatif;  // in the test's directory; absolute as it is
    bool fichier;         // a regular file is there already
    int erreur;
};

void PrintTo(const cas_ligne& c, std::ostream* os) { *os << c.nom; }

class ligne_absente_test : public testing::TestWithParam<cas_ligne> {};

TEST_P(ligne_absente_test, une_ligne_qu_on_ne_peut_ouvrir_finit_avec_le_statut_3_et_l_erreur_du_systeme) {
    const dossier_temporaire dossier;
    const std::string chemin = GetParam().relatif[0] == '/' ? GetParam().relatif
                                                            : (dossier.chemin() / GetParam().relatif).string();
    if (GetParam().fichier) {
        dossier.fichier(GetParam().relatif, "notes");
    }
    processus_jumeau jumeau(dossier.chemin(), {chemin});
    EXPECT_EQ(jumeau.attendre(garde_fou), 3);
    EXPECT_EQ(jumeau.sortie(), "");
    EXPECT_EQ(jumeau.erreur(),
              "quento-jumeau : impossible d'ouvrir " + chemin + " : " + std::strerror(GetParam().erreur) + "\n");
    if (GetParam().fichier) {
        EXPECT_EQ(contenu(chemin), "notes");
    }
}

INSTANTIATE_TEST_SUITE_P(
    lignes, ligne_absente_test,
    testing::Values(cas_ligne{"fichier_ordinaire", "notes.txt", true, EEXIST},
                    cas_ligne{"dossier_absent", "absent/ligne", false, ENOENT},
                    cas_ligne{"peripherique_qui_n_est_pas_un_terminal", "/dev/null", false, ENOTTY}),
    [](const auto& info) { return std::string(info.param.nom); });

descripteur se_connecter(const std::filesystem::path& prise) {
    descripteur central(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::strncpy(adresse.sun_path, prise.c_str(), sizeof adresse.sun_path - 1);
    if (::connect(central.valeur(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) {
        return descripteur();
    }
    return central;
}

// Whether `texte` is waiting on `fd` within `borne`, left there unread.
bool en_attente(int fd, std::string_view texte, std::chrono::milliseconds borne) {
    const auto limite = std::chrono::steady_clock::now() + borne;
    while (std::chrono::steady_clock::now() < limite) {
        char bloc[64];
        const ssize_t n = ::recv(fd, bloc, sizeof bloc, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0 && std::string_view(bloc, static_cast<std::size_t>(n)) == texte) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A second twin on a socket in use once connected to the first to ask: the first took that for
// its client, read its end at once and ended with status 4. Now the lock answers.
TEST(executable_jumeau_test, un_second_jumeau_sur_la_meme_prise_est_refuse_et_le_premier_continue) {
    const dossier_temporaire dossier;
    const dossier_temporaire dossier_second;
    const auto prise = dossier.chemin() / "jumeau.sock";
    processus_jumeau premier(dossier.chemin(), {prise.string()});
    ASSERT_TRUE(attendre_fichier(prise, garde_fou)) << premier.erreur();

    processus_jumeau second(dossier_second.chemin(), {prise.string()});
    EXPECT_EQ(second.attendre(garde_fou), 3);
    EXPECT_EQ(second.sortie(), "");
    EXPECT_EQ(second.erreur(), "quento-jumeau : impossible d'ouvrir " + prise.string() + " : " +
                                   std::strerror(EADDRINUSE) + "\n");
    EXPECT_EQ(premier.attendre(1s), std::nullopt) << "the first one still runs: " << premier.erreur();

    // And serves the central that connects next: its module says it is ready.
    const descripteur central = se_connecter(prise);
    ASSERT_TRUE(central.valide()) << std::strerror(errno);
    std::string recus;
    const auto limite = std::chrono::steady_clock::now() + garde_fou;
    while (recus.find("CMD\r\n") == std::string::npos && std::chrono::steady_clock::now() < limite) {
        pollfd surveille{central.valeur(), POLLIN, 0};
        char bloc[64];
        if (::poll(&surveille, 1, 100) > 0) {
            const ssize_t n = ::read(central.valeur(), bloc, sizeof bloc);
            if (n <= 0) {
                break;
            }
            recus.append(bloc, static_cast<std::size_t>(n));
        }
    }
    EXPECT_EQ(recus, "CMD\r\n");
    premier.signaler(SIGTERM);
    EXPECT_EQ(premier.attendre(garde_fou), 0);
    EXPECT_EQ(premier.erreur(), "");
    EXPECT_FALSE(std::filesystem::exists(prise));
    EXPECT_FALSE(std::filesystem::exists(prise.string() + ".lock"));
}

// A twin refused its line leaves the timeline and the capture it was given as they were: the same
// command started twice once emptied the first twin's live timeline, which went on writing at its
// offset, after a run of NUL bytes. A line that cannot be opened leaves an old file whole too.
TEST(executable_jumeau_test, un_jumeau_refuse_ne_touche_pas_aux_fichiers_qu_on_lui_donne) {
    const dossier_temporaire dossier;
    const dossier_temporaire dossier_second;
    const auto prise = dossier.chemin() / "jumeau.sock";
    const auto trace = dossier.chemin() / "trace.txt";
    processus_jumeau premier(dossier.chemin(), {"--trace", trace.string(), prise.string()});
    ASSERT_TRUE(attendre_fichier(prise, garde_fou)) << premier.erreur();
    const descripteur central = se_connecter(prise);
    ASSERT_TRUE(central.valide()) << std::strerror(errno);
    ASSERT_TRUE(en_attente(central.valeur(), "CMD\r\n", garde_fou)) << premier.erreur();
    ASSERT_TRUE(attendre_contenu(trace, "module emet", garde_fou));
    const std::string avant = contenu(trace);

    processus_jumeau second(dossier_second.chemin(), {"--trace", trace.string(), prise.string()});
    EXPECT_EQ(second.attendre(garde_fou), 3) << second.erreur();
    EXPECT_TRUE(contenu(trace).starts_with(avant)) << "the first twin's timeline emptied";
    premier.signaler(SIGTERM);
    EXPECT_EQ(premier.attendre(garde_fou), 0);
    EXPECT_TRUE(contenu(trace).starts_with(avant));

    const auto capture = dossier.chemin() / "capture.vcd";
    std::ofstream(capture) << "ancienne capture\n";
    processus_jumeau sans_ligne(dossier_second.chemin(),
                                {"--vcd", capture.string(), (dossier.chemin() / "absent" / "jumeau.sock").string()});
    EXPECT_EQ(sans_ligne.attendre(garde_fou), 3) << sans_ligne.erreur();
    EXPECT_EQ(contenu(capture), "ancienne capture\n");
}

struct cas_depart {
    const char* nom;
    bool lu;  // the client has read what the twin sent before it goes
    std::string message;  // after "quento-jumeau : PATH"
};

void PrintTo(const cas_depart& c, std::ostream* os) { *os << c.nom; }

class depart_test : public testing::TestWithParam<cas_depart> {};

// The client goes: once it has read all, the connection's end; with bytes left unread, the
// kernel resets the connection, which the twin reports as the line's error.
TEST_P(depart_test, le_client_qui_s_en_va_finit_la_course_avec_le_statut_4) {
    const dossier_temporaire dossier;
    const auto prise = dossier.chemin() / "jumeau.sock";
    processus_jumeau jumeau(dossier.chemin(), {prise.string()});
    ASSERT_TRUE(attendre_fichier(prise, garde_fou)) << jumeau.erreur();
    {
        const descripteur central = se_connecter(prise);
        ASSERT_TRUE(central.valide()) << std::strerror(errno);
        ASSERT_TRUE(en_attente(central.valeur(), "CMD\r\n", garde_fou));
        if (GetParam().lu) {
            char lus[5];
            ASSERT_EQ(::read(central.valeur(), lus, sizeof lus), 5);
        }
    }
    EXPECT_EQ(jumeau.attendre(garde_fou), 4);
    EXPECT_EQ(jumeau.erreur(), "quento-jumeau : " + prise.string() + GetParam().message + "\n");
    EXPECT_FALSE(std::filesystem::exists(prise));
}

INSTANTIATE_TEST_SUITE_P(
    departs, depart_test,
    testing::Values(cas_depart{"tout_lu", true, " fermée de l'autre côté"},
                    cas_depart{"octets_laisses", false, std::string(" en erreur : ") + std::strerror(ECONNRESET)}),
    [](const auto& info) { return std::string(info.param.nom); });

// A timeline or a capture whose writes fail on the way (a full disk): the run goes on, and its
// end says so, once, with status 5. Its writes were once unchecked, and the run ended with 0.
TEST(executable_jumeau_test, une_vue_qui_ne_s_ecrit_plus_est_dite_a_la_fin_avec_le_statut_5) {
    for (const std::string option : {"--trace", "--vcd"}) {
        const dossier_temporaire dossier;
        const auto prise = dossier.chemin() / "jumeau.sock";
        processus_jumeau jumeau(dossier.chemin(), {option, "/dev/full", prise.string()});
        ASSERT_TRUE(attendre_fichier(prise, garde_fou)) << jumeau.erreur();
        const descripteur central = se_connecter(prise);
        ASSERT_TRUE(central.valide()) << std::strerror(errno);
        ASSERT_TRUE(en_attente(central.valeur(), "CMD\r\n", garde_fou)) << option;
        jumeau.signaler(SIGTERM);
        EXPECT_EQ(jumeau.attendre(garde_fou), 5) << option;
        EXPECT_EQ(jumeau.erreur(), "quento-jumeau : écriture de /dev/full impossible : plus de place sur le périphérique\n")
            << option;
    }
}

TEST(executable_jumeau_test, arrete_avant_toute_connexion_il_retire_sa_prise) {
    const dossier_temporaire dossier;
    const auto prise = dossier.chemin() / "jumeau.sock";
    processus_jumeau jumeau(dossier.chemin(), {prise.string()});
    ASSERT_TRUE(attendre_fichier(prise, garde_fou)) << jumeau.erreur();

    EXPECT_TRUE(std::filesystem::is_regular_file(prise.string() + ".lock"));

    jumeau.signaler(SIGTERM);
    EXPECT_EQ(jumeau.attendre(garde_fou), 0);
    EXPECT_FALSE(std::filesystem::exists(prise));
    EXPECT_FALSE(std::filesystem::exists(prise.string() + ".lock"));
    EXPECT_EQ(jumeau.erreur(), "");
}

}  // namespace
