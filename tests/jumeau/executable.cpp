// quento-jumeau as a user runs it: its help, a wrong command line, a line it cannot open, and a
// stop before anyone has connected.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/jumeau/outils_jumeau.h"
#include "tests/linux/outils.h"

namespace {

using namespace std::chrono_literals;
constexpr auto garde_fou = 30s;  // only reached when the program is broken

const std::string essayez = "\nTry 'quento-jumeau --aide'.\n";

TEST(executable_jumeau_test, l_aide_decrit_la_ligne_chaque_option_et_les_statuts) {
    const dossier_temporaire dossier;
    for (const char* option : {"--aide", "--help"}) {
        processus_jumeau jumeau(dossier.chemin(), {option});
        EXPECT_EQ(jumeau.attendre(garde_fou), 0);
        EXPECT_EQ(jumeau.erreur(), "");
        const std::string aide = jumeau.sortie();
        for (const char* mot : {"Usage: quento-jumeau [OPTION]... LINE", "--adresse HEX12", "--signal DBM",
                                "--temperature DEG", "--retard DURÉE", "--sans-pair", "--pair-muet",
                                "--synchronisation", "--trace FILE", "--vcd FILE", "--decouverte DURÉE",
                                "--graine N", "-chardev socket", "taken as\nhigh",
                                "Exit status", "  3   the line cannot be opened"}) {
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
    EXPECT_EQ(jumeau.erreur(), "quento-jumeau: " + GetParam().erreur + essayez);
}

INSTANTIATE_TEST_SUITE_P(
    erreurs, usage_jumeau_test,
    testing::Values(
        cas_usage{"sans_ligne", {}, "missing serial line: a serial device or a socket path"},
        cas_usage{"deux_lignes", {"/dev/ttyUSB0", "/dev/ttyUSB1"}, "one serial line only, not also /dev/ttyUSB1"},
        cas_usage{"option_inconnue", {"--bavard", "/dev/ttyUSB0"}, "unknown option: --bavard"},
        cas_usage{"option_de_la_simulation_seule", {"--tentatives", "3", "/dev/ttyUSB0"},
                  "unknown option: --tentatives"},
        // The peer's options are read by the table quento-simulation shares, in its words.
        cas_usage{"valeur_manquante", {"/dev/ttyUSB0", "--adresse"}, "l'option --adresse demande une valeur"},
        cas_usage{"trace_sans_fichier", {"/dev/ttyUSB0", "--trace"}, "option --trace needs a value"},
        cas_usage{"capture_sans_fichier", {"/dev/ttyUSB0", "--vcd"}, "option --vcd needs a value"},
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

TEST(executable_jumeau_test, une_trace_qu_on_ne_peut_ecrire_finit_avec_le_statut_2) {
    const dossier_temporaire dossier;
    processus_jumeau jumeau(dossier.chemin(), {"--trace", "/nonexistent/dir/trace.txt", "/dev/ttyUSB0"});
    EXPECT_EQ(jumeau.attendre(garde_fou), 2);
    EXPECT_EQ(jumeau.erreur(), "quento-jumeau: cannot write /nonexistent/dir/trace.txt\n");
}

TEST(executable_jumeau_test, une_capture_qu_on_ne_peut_ecrire_finit_avec_le_statut_2) {
    const dossier_temporaire dossier;
    processus_jumeau jumeau(dossier.chemin(), {"--vcd", "/nonexistent/dir/capture.vcd", "/dev/ttyUSB0"});
    EXPECT_EQ(jumeau.attendre(garde_fou), 2);
    EXPECT_EQ(jumeau.erreur(), "quento-jumeau: cannot write /nonexistent/dir/capture.vcd\n");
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
              "quento-jumeau: cannot open " + chemin + ": " + std::strerror(GetParam().erreur) + "\n");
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

TEST(executable_jumeau_test, arrete_avant_toute_connexion_il_retire_sa_prise) {
    const dossier_temporaire dossier;
    const auto prise = dossier.chemin() / "jumeau.sock";
    processus_jumeau jumeau(dossier.chemin(), {prise.string()});
    ASSERT_TRUE(attendre_fichier(prise, garde_fou)) << jumeau.erreur();

    jumeau.signaler(SIGTERM);
    EXPECT_EQ(jumeau.attendre(garde_fou), 0);
    EXPECT_FALSE(std::filesystem::exists(prise));
    EXPECT_EQ(jumeau.erreur(), "");
}

}  // namespace
