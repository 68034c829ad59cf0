// quento-simulation as a user runs it: options, exit statuses and exact outputs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The files of this process's runs, in a folder of its own: two test runs at once (two build
// folders, a native and a cross build) must not write over each other's outputs.
class dossier_essais {
public:
    dossier_essais() {
        std::string modele = testing::TempDir() + "quento-executable-XXXXXX";
        if (mkdtemp(modele.data()) != nullptr) {
            chemin_ = modele + "/";
        }
    }
    ~dossier_essais() {
        std::error_code ignore;
        std::filesystem::remove_all(chemin_, ignore);
    }
    dossier_essais(const dossier_essais&) = delete;
    dossier_essais& operator=(const dossier_essais&) = delete;

    const std::string& chemin() const { return chemin_; }

private:
    std::string chemin_;
};

const std::string& dossier() {
    static const dossier_essais essais;
    return essais.chemin();
}

struct sortie_processus {
    std::string sortie;
    std::string erreur;
    int statut = -1;
};

std::string contenu(const std::string& chemin) {
    std::ifstream fichier(chemin, std::ios::binary);
    std::ostringstream texte;
    texte << fichier.rdbuf();
    return texte.str();
}

// Runs the executable with `arguments` (already quoted for the shell). `timeout` only guards
// against a hang; no run comes near it.
sortie_processus lancer(const std::string& arguments) {
    std::string nom = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(nom.begin(), nom.end(), '/', '_');
    const std::string sortie = dossier() + "quento_" + nom + ".out";
    const std::string erreur = dossier() + "quento_" + nom + ".err";
    const std::string commande = "timeout 120 " QUENTO_EMULATEUR " " QUENTO_SIMULATION " " + arguments + " >" + sortie + " 2>" + erreur;
    const int brut = std::system(commande.c_str());
    return {contenu(sortie), contenu(erreur), WIFEXITED(brut) ? WEXITSTATUS(brut) : -1};
}

// The same, with the standard output and error in one file, as `>fichier 2>&1` puts them.
std::string lancer_fusionne(const std::string& arguments) {
    std::string nom = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(nom.begin(), nom.end(), '/', '_');
    const std::string sorties = dossier() + "quento_" + nom + ".tout";
    const std::string commande = "timeout 120 " QUENTO_EMULATEUR " " QUENTO_SIMULATION " " + arguments + " >" + sorties + " 2>&1";
    [[maybe_unused]] const int brut = std::system(commande.c_str());
    return contenu(sorties);
}

std::string repete(const std::string& texte, int fois) {
    std::string resultat;
    for (int i = 0; i < fois; ++i) {
        resultat += texte;
    }
    return resultat;
}

const std::string ligne_saine = "21.5\t-79\t001EC0A1B2C3\n";
const std::string probleme = "Problèmes de connexion\n";

TEST(executable_test, sans_option_une_installation_saine) {
    const auto r = lancer("");
    EXPECT_EQ(r.sortie, ligne_saine);
    EXPECT_EQ(r.erreur, "");
    EXPECT_EQ(r.statut, 0);
}

// Both streams are buffered: each must still be flushed before the other prints, and nothing of
// a long run may stay behind in a buffer.
TEST(executable_test, sortie_et_erreur_dans_un_fichier_gardent_l_ordre_et_tout_leur_texte) {
    EXPECT_EQ(lancer_fusionne("--retard 5min"), repete(probleme, 3) + ligne_saine);
    EXPECT_EQ(lancer_fusionne("--sans-pair --tentatives 2000 --duree 30j"), repete(probleme, 2000));
    const auto r = lancer("--sans-pair --tentatives 2000 --duree 30j");
    EXPECT_EQ(r.erreur, repete(probleme, 2000));
    EXPECT_EQ(r.statut, 3);
}

struct cas_options {
    const char* nom;
    std::string arguments;
    std::string sortie;
    std::string erreur;
    int statut;
};

void PrintTo(const cas_options& c, std::ostream* os) { *os << c.nom; }

class options_executable_test : public testing::TestWithParam<cas_options> {};

TEST_P(options_executable_test, sorties_exactes_et_statut) {
    const auto r = lancer(GetParam().arguments);
    EXPECT_EQ(r.sortie, GetParam().sortie);
    EXPECT_EQ(r.erreur, GetParam().erreur);
    EXPECT_EQ(r.statut, GetParam().statut);
}

INSTANTIATE_TEST_SUITE_P(
    scenarios, options_executable_test,
    testing::Values(
        cas_options{"pair_choisi", "--adresse 0123456789AB --signal -10 --temperature 36.6",
                    "36.6\t-10\t0123456789AB\n", "", 0},
        cas_options{"pair_en_retard", "--retard 200", ligne_saine, repete(probleme, 2), 0},
        cas_options{"pair_en_retard_en_minutes", "--retard 5min", ligne_saine, repete(probleme, 3), 0},
        // Linked while it is still rebooting, the peer flushes "Connected" away: both sides wait.
        cas_options{"pair_connecte_pendant_son_redemarrage", "--retard 135", "", probleme, 4},
        cas_options{"pair_muet", "--pair-muet", std::string(4, '\xFF') + "\t-79\t001EC0A1B2C3\n", "", 0},
        cas_options{"sans_pair_tentatives", "--sans-pair --tentatives 3", "", repete(probleme, 3), 3},
        cas_options{"sans_pair_duree", "--sans-pair --duree 300", "", repete(probleme, 2), 4},
        cas_options{"sans_module", "--sans-module --tentatives 2", "", repete(probleme, 2), 3},
        cas_options{"panne_horloge", "--panne horloge", "", "Impossible de démarer l'I2C\n", 1},
        cas_options{"panne_port", "--panne port", "",
                    std::string("Impossible d'ouvrir le port /dev/ttyAMA0. Erreur : ") + std::strerror(ENOENT), 1},
        cas_options{"synchronisation", "--synchronisation", "Synchronisation en cour\nSyncronisation terminée\n", "", 0},
        cas_options{"decouverte_plus_longue_que_le_scan", "--decouverte 150ms --tentatives 2", "",
                    repete(probleme, 2), 3},
        cas_options{"decouverte_lente_mais_a_temps", "--decouverte 90ms", ligne_saine, "", 0},
        cas_options{"radio_agitee", "--graine 7", ligne_saine, "", 0},
        // Drawn around a discovery of 285 000 years, the delay stays that long: nobody is heard.
        cas_options{"decouverte_immense_agitee", "--decouverte 104000000j --graine 1 --tentatives 1", "", probleme, 3},
        cas_options{"decouverte_la_plus_longue_agitee", "--decouverte 104166666j --graine 4294967295 --tentatives 1", "",
                    probleme, 3},
        cas_options{"decouverte_la_plus_longue", "--decouverte 104166666j --tentatives 1", "", probleme, 3},
        cas_options{"pair_jamais_la_pendant_la_synchronisation", "--synchronisation --sans-pair --duree 1h",
                    "Synchronisation en cour\n", "", 4}),
    [](const auto& info) { return std::string(info.param.nom); });

struct cas_usage {
    const char* nom;
    std::string arguments;
    std::string erreur;
};

void PrintTo(const cas_usage& c, std::ostream* os) { *os << c.nom; }

class usage_executable_test : public testing::TestWithParam<cas_usage> {};

TEST_P(usage_executable_test, une_ligne_de_commande_fausse_finit_avec_le_statut_2) {
    const auto r = lancer(GetParam().arguments);
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(r.erreur, "quento-simulation: " + GetParam().erreur + "\nEssayez « quento-simulation --aide ».\n");
    EXPECT_EQ(r.statut, 2);
}

INSTANTIATE_TEST_SUITE_P(
    erreurs, usage_executable_test,
    testing::Values(cas_usage{"option_inconnue", "--bavard", "option inconnue : --bavard"},
                    cas_usage{"valeur_manquante", "--tentatives", "l'option --tentatives demande une valeur"},
                    cas_usage{"signal_positif", "--signal 5", "valeur invalide pour --signal : 5"},
                    cas_usage{"adresse_courte", "--adresse 001EC0", "valeur invalide pour --adresse : 001EC0"},
                    cas_usage{"duree_sans_nombre", "--duree min", "valeur invalide pour --duree : min"},
                    cas_usage{"zero_tentative", "--tentatives 0", "valeur invalide pour --tentatives : 0"},
                    cas_usage{"panne_inconnue", "--panne radio", "valeur invalide pour --panne : radio"},
                    cas_usage{"decouverte_sans_duree", "--decouverte vite", "valeur invalide pour --decouverte : vite"},
                    cas_usage{"graine_negative", "--graine -1", "valeur invalide pour --graine : -1"},
                    cas_usage{"graine_de_plus_de_32_bits", "--graine 4294967296",
                              "valeur invalide pour --graine : 4294967296"},
                    cas_usage{"capture_sans_fichier", "--vcd", "l'option --vcd demande une valeur"},
                    cas_usage{"neuf_peripheriques", "--peripheriques 9", "valeur invalide pour --peripheriques : 9"},
                    cas_usage{"aucun_peripherique", "--peripheriques 0", "valeur invalide pour --peripheriques : 0"},
                    cas_usage{"configuration_sans_fichier", "--config", "l'option --config demande une valeur"},
                    cas_usage{"decouverte_au_dela_de_la_borne", "--decouverte 104166667j",
                              "valeur invalide pour --decouverte : 104166667j"},
                    cas_usage{"taille_nulle", "--taille-max 0", "valeur invalide pour --taille-max : 0"},
                    cas_usage{"taille_sans_nombre", "--taille-max M", "valeur invalide pour --taille-max : M"},
                    cas_usage{"taille_d_unite_inconnue", "--taille-max 3T", "valeur invalide pour --taille-max : 3T"},
                    // Two views in one file would each write over the other.
                    cas_usage{"deux_vues_dans_un_fichier", "--trace quento_double --vcd quento_double",
                              "--trace et --vcd nomment le même fichier : quento_double"},
                    cas_usage{"deux_vues_dans_un_fichier_par_deux_chemins",
                              "--chronogramme quento_double --trace ./quento_double",
                              "--chronogramme et --trace nomment le même fichier : ./quento_double"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(executable_test, l_aide_decrit_chaque_option) {
    for (const char* option : {"--aide", "--help"}) {
        const auto r = lancer(option);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.erreur, "");
        for (const char* mot : {"--adresse", "--signal", "--temperature", "--retard", "--sans-pair", "--pair-muet",
                                "--sans-module", "--panne", "--synchronisation", "--tentatives", "--duree", "--trace",
                                "--vcd", "--chronogramme", "--taille-max", "--decouverte", "--graine",
                                "--peripheriques N", "--config FICHIER",
                                "Statut de sortie"}) {
            EXPECT_NE(r.sortie.find(mot), std::string::npos) << mot;
        }
    }
}

// The central's configuration is read before the run: a file that is not one stops it at once,
// its one line naming the file (and the line), and nothing runs.
TEST(executable_test, une_configuration_fausse_finit_avec_le_statut_2_et_sa_ligne) {
    const std::string fausse = dossier() + "centrale_fausse.conf";
    std::ofstream(fausse) << "# deux pairs\npair = 001EC0000001 salon\npair = 001EC0A1B2\n";
    const std::string absente = dossier() + "absente.conf";
    const struct {
        std::string chemin;
        std::string erreur;
    } cas[] = {
        {fausse, fausse + ", ligne 3 : « 001EC0A1B2 » n'est pas une adresse : 12 chiffres hexadécimaux, avec ou sans "
                          "« : » (001EC0A1B2C3 ou 00:1E:C0:A1:B2:C3)"},
        {absente, absente + " : fichier ou dossier introuvable"},
        {dossier(), dossier() + " : c'est un dossier, pas un fichier de configuration"},
    };
    for (const auto& c : cas) {
        const auto r = lancer("--config " + c.chemin + " --trace " + dossier() + "trace_config.txt");
        EXPECT_EQ(r.sortie, "") << c.chemin;
        EXPECT_EQ(r.erreur, "quento-simulation: " + c.erreur + "\nEssayez « quento-simulation --aide ».\n");
        EXPECT_EQ(r.statut, 2) << c.chemin;
        EXPECT_FALSE(std::filesystem::exists(dossier() + "trace_config.txt")) << c.chemin;
    }
}

// Handed to the central, the configuration makes it read each listed board; one it does not hear
// is said, and the run ends with a status of its own.
TEST(executable_test, avec_une_configuration_chaque_pair_liste_est_lu) {
    const std::string fichier = dossier() + "centrale_deux.conf";
    std::ofstream(fichier) << "pair = 00:1e:c0:00:00:01 salon\npair = 001EC0000002 grenier\n";
    const auto deux = lancer("--config " + fichier + " --peripheriques 2 --voisins 3");
    EXPECT_EQ(deux.sortie, "21.5\t-79\t001EC0000001\n19.0\t-70\t001EC0000002\n");
    EXPECT_EQ(deux.erreur, "");
    EXPECT_EQ(deux.statut, 0);
    const auto une = lancer("--config " + fichier + " --duree 10min");
    EXPECT_EQ(une.sortie, "21.5\t-79\t001EC0000001\n");
    EXPECT_EQ(une.erreur, "Pair 001EC0000002 (grenier) : non entendu\n");
    EXPECT_EQ(une.statut, 6);
}

TEST(executable_test, la_trace_montre_les_deux_cartes_et_ne_change_pas_d_une_course_al_autre) {
    const std::string premiere = dossier() + "quento_trace_1.txt";
    const std::string seconde = dossier() + "quento_trace_2.txt";
    const auto r = lancer("--trace " + premiere);
    lancer("--trace " + seconde);
    EXPECT_EQ(r.sortie, ligne_saine);
    EXPECT_EQ(r.statut, 0);

    const std::string trace = contenu(premiere);
    EXPECT_EQ(trace, contenu(seconde));
    for (const char* ligne : {
             "   3.600000 s  centrale     envoi             [5] \"f\\r\"\n",
             "   3.630174 s  centrale     module emet       \"001EC0A1B2C3,0,-4F\\r\\n\"\n",
             "   3.842262 s  peripherique niveau            broche 2 niveau 1\n",
             "   6.853915 s  centrale     console sortie    \"21.5\\t-79\\t001EC0A1B2C3\"\n",
             " 250.864611 s  peripherique console sortie    \"Terminer\"\n",
             " 250.864611 s  simulation   fin               programme central terminé\n",
         }) {
        EXPECT_NE(trace.find(ligne), std::string::npos) << ligne;
    }
}

TEST(executable_test, une_trace_qu_on_ne_peut_ecrire_finit_avec_le_statut_2) {
    const auto r = lancer("--trace /nonexistent/dir/trace.txt");
    EXPECT_EQ(r.statut, 2);
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(r.erreur, "quento-simulation: impossible d'écrire /nonexistent/dir/trace.txt : fichier ou dossier introuvable\n");
}

TEST(executable_test, une_capture_ou_un_chronogramme_qu_on_ne_peut_ecrire_finit_avec_le_statut_2) {
    for (const char* option : {"--vcd", "--chronogramme"}) {
        const auto r = lancer(std::string(option) + " /nonexistent/dir/vue");
        EXPECT_EQ(r.statut, 2) << option;
        EXPECT_EQ(r.sortie, "") << option;
        EXPECT_EQ(r.erreur, "quento-simulation: impossible d'écrire /nonexistent/dir/vue : fichier ou dossier introuvable\n") << option;
    }
}

void ecrire(const std::string& chemin, const std::string& texte) {
    std::ofstream fichier(chemin, std::ios::binary | std::ios::trunc);
    fichier << texte;
}

// The names in the test's folder that start with `debut` (a view's file and its provisional copies).
std::vector<std::string> fichiers_commencant_par(const std::string& debut) {
    std::vector<std::string> noms;
    for (const auto& entree : std::filesystem::directory_iterator(dossier())) {
        const std::string nom = entree.path().filename().string();
        if (nom.starts_with(debut) || nom.starts_with("." + debut)) {
            noms.push_back(nom);
        }
    }
    std::sort(noms.begin(), noms.end());
    return noms;
}

// A device that takes nothing: every write fails with ENOSPC. The central program's run is
// whole, its result printed; the view that could not be written is named, with status 5.
TEST(executable_test, une_vue_qu_on_ne_peut_ecrire_jusqu_au_bout_est_signalee_avec_le_statut_5) {
    for (const char* option : {"--trace", "--vcd", "--chronogramme"}) {
        const auto r = lancer(std::string(option) + " /dev/full");
        EXPECT_EQ(r.sortie, ligne_saine) << option;
        EXPECT_EQ(r.erreur, "quento-simulation: écriture de /dev/full impossible : plus de place sur le périphérique\n")
            << option;
        EXPECT_EQ(r.statut, 5) << option;
    }
}

// A file that outgrows the process's file size limit (EFBIG once SIGXFSZ is ignored): the old
// file stays as it was, and nothing provisional is left beside it.
TEST(executable_test, une_vue_trop_grande_pour_le_disque_laisse_l_ancien_fichier_entier) {
    const std::string chemin = dossier() + "quento_limite.txt";
    ecrire(chemin, "ancienne trace\n");
    const std::string commande = "timeout 120 sh -c 'ulimit -f 8; trap \"\" XFSZ; exec \"$@\"' sh " QUENTO_EMULATEUR
                                 " " QUENTO_SIMULATION " --trace " + chemin + " >" + dossier() + "quento_limite.out 2>" +
                                 dossier() + "quento_limite.err";
    const int brut = std::system(commande.c_str());
    EXPECT_EQ(WIFEXITED(brut) ? WEXITSTATUS(brut) : -1, 5);
    EXPECT_EQ(contenu(dossier() + "quento_limite.out"), ligne_saine);
    EXPECT_EQ(contenu(dossier() + "quento_limite.err"),
              "quento-simulation: écriture de " + chemin + " impossible : fichier trop grand\n");
    EXPECT_EQ(contenu(chemin), "ancienne trace\n");
    EXPECT_EQ(fichiers_commencant_par("quento_limite.txt"), std::vector<std::string>{"quento_limite.txt"});
}

// Every output is checked before any is touched: a refused view leaves the others' old files.
TEST(executable_test, une_vue_refusee_laisse_les_anciens_fichiers_entiers) {
    const std::string trace = dossier() + "quento_ancienne.txt";
    ecrire(trace, "ancienne trace\n");
    const auto r = lancer("--trace " + trace + " --vcd " + dossier() + " --chronogramme " + dossier() + "quento_neuf.svg");
    EXPECT_EQ(r.statut, 2);
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(r.erreur, "quento-simulation: impossible d'écrire " + dossier() + " : c'est un dossier\n");
    EXPECT_EQ(contenu(trace), "ancienne trace\n");
    EXPECT_EQ(fichiers_commencant_par("quento_ancienne"), std::vector<std::string>{"quento_ancienne.txt"});
    EXPECT_TRUE(fichiers_commencant_par("quento_neuf").empty());
    // Through a symbolic link, the file is written in place: still not before every view is ready.
    const std::string lien = dossier() + "quento_lien.txt";
    std::filesystem::create_symlink(trace, lien);
    const auto par_lien = lancer("--trace " + lien + " --chronogramme " + dossier());
    EXPECT_EQ(par_lien.statut, 2);
    EXPECT_EQ(contenu(trace), "ancienne trace\n");
    EXPECT_EQ(lancer("--trace " + lien).statut, 0);
    EXPECT_TRUE(contenu(trace).starts_with("   0.000000 s  centrale     setup"));
    EXPECT_TRUE(std::filesystem::is_symlink(lien));
    EXPECT_EQ(contenu(trace).find("ancienne"), std::string::npos);
}

// Written aside and renamed at the end: a run stopped half way leaves the old file whole, and a
// run stopped by a signal removes what it had written aside. (Real time: the run takes hours of
// the machine's time, the signal comes after a second.)
TEST(executable_test, une_course_interrompue_laisse_l_ancien_fichier_entier) {
    const std::string trace = dossier() + "quento_interrompue.txt";
    for (const char* signal : {"TERM", "INT", "HUP"}) {
        ecrire(trace, "ancienne trace\n");
        const std::string commande = std::string("timeout -s ") + signal + " 1 " QUENTO_EMULATEUR " " QUENTO_SIMULATION
                                     " --sans-pair --duree 100000j --tentatives 100000000 --trace " + trace +
                                     " >/dev/null 2>&1";
        const int brut = std::system(commande.c_str());
        EXPECT_EQ(WIFEXITED(brut) ? WEXITSTATUS(brut) : -1, 124) << signal;  // timeout's own: it had to stop it
        EXPECT_TRUE(contenu(trace) == "ancienne trace\n") << signal;  // not its gigabytes in the log
        EXPECT_EQ(fichiers_commencant_par("quento_interrompue"), std::vector<std::string>{"quento_interrompue.txt"})
            << signal;
    }
}

// A signal that whoever started the run ignores stays ignored: nohup ignores HUP, and a script's
// shell INT for what it starts in the background. Such a run goes on to its end and puts its
// views in place; it once died of the signal its handler took over. The capture goes to a pipe
// read here: its first bytes say the run has started, its handlers set, and it then waits on the
// pipe (megabytes of capture) while the signal comes.
TEST(executable_test, un_signal_ignore_au_lancement_le_reste_pendant_la_course) {
    const std::string trace = dossier() + "quento_ignore.txt";
    const std::string tube = dossier() + "quento_ignore.vcd";
    ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0) << std::strerror(errno);
    for (const auto& [nom, numero] : {std::pair{"HUP", SIGHUP}, std::pair{"INT", SIGINT}}) {
        std::filesystem::remove(trace);
        const std::string commande = std::string("trap '' ") + nom + "; exec " QUENTO_EMULATEUR " " QUENTO_SIMULATION
                                     " --sans-pair --duree 1j --trace " + trace + " --vcd " + tube + " >/dev/null 2>&1";
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", commande.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Opened without waiting for the writer; poll() then waits for its first bytes.
        const int lecture = ::open(tube.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(lecture, 0) << std::strerror(errno);
        pollfd surveille{lecture, POLLIN, 0};
        EXPECT_EQ(::poll(&surveille, 1, 60000), 1) << nom;
        EXPECT_EQ(::kill(pid, numero), 0) << nom;
        ::fcntl(lecture, F_SETFL, ::fcntl(lecture, F_GETFL) & ~O_NONBLOCK);
        char bloc[65536];
        std::size_t lus = 0;
        for (ssize_t n; (n = ::read(lecture, bloc, sizeof bloc)) != 0;) {
            if (n < 0 && errno != EINTR) {
                break;
            }
            lus += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        ::close(lecture);
        int brut = 0;
        ASSERT_EQ(::waitpid(pid, &brut, 0), pid);
        EXPECT_FALSE(WIFSIGNALED(brut)) << nom << ": ended by signal " << WTERMSIG(brut);
        EXPECT_EQ(WIFEXITED(brut) ? WEXITSTATUS(brut) : -1, 4) << nom;  // the bound of virtual time, as unsignalled
        EXPECT_GT(lus, std::size_t{65536}) << nom;  // more than the pipe holds: it waited on it
        EXPECT_TRUE(contenu(trace).starts_with("   0.000000 s  centrale     setup")) << nom;
    }
}

// Who may write a view is judged as the shell's `>` judges it: a file its owner made read-only is
// refused and left whole, though its folder would let it be replaced; a file one may write in a
// folder one may not is written in place. As root, whom no permission stops, the runs are made
// by a child that has become nobody, with a copy of the program it can reach.
TEST(executable_test, une_vue_se_juge_sur_les_droits_du_fichier_comme_une_redirection) {
    constexpr uid_t personne = 65534;
    const bool racine = ::geteuid() == 0;
    std::string modele = testing::TempDir() + "quento-droits-XXXXXX";
    ASSERT_NE(::mkdtemp(modele.data()), nullptr);
    const std::filesystem::path racine_essai(modele);
    namespace fs = std::filesystem;
    fs::permissions(racine_essai, fs::perms::all);
    fs::path programme = QUENTO_SIMULATION;
    if (racine) {
        fs::copy_file(programme, racine_essai / "quento-simulation");
        programme = racine_essai / "quento-simulation";
    }
    const auto ouvert = racine_essai / "ouvert";
    const auto ferme = racine_essai / "ferme";
    fs::create_directory(ouvert);
    fs::create_directory(ferme);
    ecrire((ouvert / "protege.txt").string(), "protégé\n");
    ecrire((ferme / "permis.txt").string(), "ancien\n");
    fs::permissions(ouvert, fs::perms::all);
    fs::permissions(ouvert / "protege.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(ferme / "permis.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    fs::permissions(ferme, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    const auto lancer_en_utilisateur = [&](const fs::path& vue) {
        const std::string commande = std::string(QUENTO_EMULATEUR " ") + programme.string() + " --trace " + vue.string() +
                                     " >" + (racine_essai / "sortie").string() + " 2>" + (racine_essai / "erreur").string();
        const pid_t enfant = ::fork();
        if (enfant == 0) {
            if (racine && (::setresgid(personne, personne, personne) != 0 || ::setresuid(personne, personne, personne) != 0)) {
                ::_exit(255);
            }
            ::execl("/bin/sh", "sh", "-c", commande.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int brut = 0;
        return ::waitpid(enfant, &brut, 0) == enfant && WIFEXITED(brut) ? WEXITSTATUS(brut) : -1;
    };

    EXPECT_EQ(lancer_en_utilisateur(ouvert / "protege.txt"), 2);
    EXPECT_EQ(contenu((racine_essai / "erreur").string()),
              "quento-simulation: impossible d'écrire " + (ouvert / "protege.txt").string() + " : permission refusée\n");
    EXPECT_TRUE(contenu((ouvert / "protege.txt").string()) == "protégé\n");  // not a whole trace in the log

    EXPECT_EQ(lancer_en_utilisateur(ferme / "permis.txt"), 0) << contenu((racine_essai / "erreur").string());
    EXPECT_EQ(contenu((racine_essai / "sortie").string()), ligne_saine);
    EXPECT_TRUE(contenu((ferme / "permis.txt").string()).starts_with("   0.000000 s  centrale     setup"));

    fs::permissions(ferme, fs::perms::owner_all);
    std::error_code ignore;
    fs::remove_all(racine_essai, ignore);
}

// The new file replaces the old one whole, and keeps its permissions; a new one gets the umask's.
TEST(executable_test, une_vue_remplace_l_ancien_fichier_et_garde_ses_droits) {
    const std::string trace = dossier() + "quento_droits.txt";
    ecrire(trace, std::string(100000, 'x'));
    std::filesystem::permissions(trace, std::filesystem::perms(0640));
    const auto r = lancer("--trace " + trace);
    EXPECT_EQ(r.statut, 0);
    EXPECT_TRUE(contenu(trace).starts_with("   0.000000 s  centrale     setup"));
    EXPECT_EQ(contenu(trace).find("xxxxxxxx"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(trace).permissions(), std::filesystem::perms(0640));
    const std::string neuve = dossier() + "quento_droits_neuve.txt";
    const std::string commande = "umask 027 && " QUENTO_EMULATEUR " " QUENTO_SIMULATION " --trace " + neuve + " >/dev/null";
    EXPECT_EQ(std::system(commande.c_str()), 0);
    EXPECT_EQ(std::filesystem::status(neuve).permissions(), std::filesystem::perms(0640));
}

// A view may go to a terminal, a pipe or /dev/null: written there directly, nothing renamed.
TEST(executable_test, une_vue_vers_un_peripherique_ou_un_tube_s_y_ecrit_directement) {
    const auto r = lancer("--trace /dev/stderr");
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.sortie, ligne_saine);
    EXPECT_TRUE(r.erreur.starts_with("   0.000000 s  centrale     setup")) << r.erreur.substr(0, 100);
    EXPECT_EQ(lancer("--vcd /dev/null --chronogramme /dev/null").statut, 2);  // one file still
    EXPECT_EQ(lancer("--vcd /dev/null").statut, 0);
}

// The trace and the capture stop at a size, at a line's end, and say so on their last line and on
// standard error; the run itself goes on to its end and its status.
TEST(executable_test, la_trace_et_la_capture_s_arretent_a_leur_taille_maximale) {
    const std::string trace = dossier() + "quento_bornee.txt";
    const std::string vcd = dossier() + "quento_bornee.vcd";
    const auto r = lancer("--taille-max 2000 --trace " + trace + " --vcd " + vcd);
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.sortie, ligne_saine);
    EXPECT_EQ(r.erreur,
              "quento-simulation: la trace " + trace + " a atteint sa taille maximale (2000 octets) : la suite n'y est pas écrite\n"
              "quento-simulation: la capture " + vcd + " a atteint sa taille maximale (2000 octets) : la suite n'y est pas écrite\n");
    for (const auto& [chemin, derniere] :
         {std::pair{trace, std::string("… taille maximale atteinte (2000 octets) : la suite n'est pas écrite\n")},
          std::pair{vcd, std::string("$comment taille maximale atteinte (2000 octets) : la suite n'est pas écrite $end\n")}}) {
        const std::string texte = contenu(chemin);
        ASSERT_TRUE(texte.ends_with(derniere)) << chemin;
        EXPECT_LE(texte.size() - derniere.size(), 2000u) << chemin;
        EXPECT_GT(texte.size() - derniere.size(), 1800u) << chemin;  // whole lines, up to the bound
        EXPECT_EQ(texte[texte.size() - derniere.size() - 1], '\n') << chemin;
    }
    // Under the bound nothing changes. A size is bytes, or k, M, G: 1024, 1024², 1024³ bytes.
    const auto entiere = lancer("--taille-max 1M --trace " + trace);
    EXPECT_EQ(entiere.erreur, "");
    EXPECT_EQ(contenu(trace).find("taille maximale"), std::string::npos);
}

TEST(executable_test, les_trois_vues_d_une_course_s_ecrivent_ensemble_et_ne_changent_pas) {
    const std::string d = dossier();
    const auto r = lancer("--retard 20s --trace " + d + "quento_vues.txt --vcd " + d + "quento_vues.vcd --chronogramme " +
                          d + "quento_vues.svg");
    EXPECT_EQ(r.sortie, ligne_saine);
    EXPECT_EQ(r.erreur, probleme);
    const std::string vcd = contenu(d + "quento_vues.vcd");
    const std::string svg = contenu(d + "quento_vues.svg");
    EXPECT_TRUE(vcd.starts_with("$version quento-simulation $end\n"));
    // The picture's title is the command line without the files.
    EXPECT_NE(svg.find("<title>quento-simulation --retard 20s</title>"), std::string::npos);
    lancer("--retard 20s --vcd " + d + "quento_vues_2.vcd --chronogramme " + d + "quento_vues_2.svg");
    EXPECT_EQ(contenu(d + "quento_vues_2.vcd"), vcd);
    EXPECT_EQ(contenu(d + "quento_vues_2.svg"), svg);
}

}  // namespace
