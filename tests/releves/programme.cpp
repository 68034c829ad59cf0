// quento-releves as a user runs it, on journal files made by the real systemd-journal-remote
// from export text, read by the real journalctl: each outcome, two peers, a daylight-saving
// change, the clock set back, a silent peer, a damaged file, and every error with its status.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "journal/journalctl.h"
#include "banc/export_journal.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* journal_remote = "/lib/systemd/systemd-journal-remote";
constexpr std::int64_t s_us = 1000000;

struct resultat_programme {
    std::string sortie, erreurs;
    int statut = -1;
};

std::string lire(const fs::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A program run with its arguments, standard input from a file, both outputs to files.
int lancer(const std::vector<std::string>& arguments, const fs::path& entree, const fs::path& sortie,
           const fs::path& erreurs) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int e = ::open(entree.c_str(), O_RDONLY);
        const int s = ::open(sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int r = ::open(erreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(e, 0);
        ::dup2(s, 1);
        ::dup2(r, 2);
        std::vector<char*> argv;
        for (const auto& a : arguments) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::setenv("TZ", "Europe/Paris", 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int etat = 0;
    ::waitpid(pid, &etat, 0);
    return WIFEXITED(etat) ? WEXITSTATUS(etat) : 128 + WTERMSIG(etat);
}

class releves : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access(journal_remote, X_OK) != 0) {
            GTEST_SKIP() << "systemd-journal-remote absent (Debian's systemd-journal-remote)";
        }
        dossier_ = fs::temp_directory_path() / ("quento-releves-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dossier_);
        fs::create_directories(dossier_);
    }
    void TearDown() override {
        if (!dossier_.empty()) {
            fs::remove_all(dossier_);
        }
    }

    // The journal file systemd-journal-remote makes of this export text.
    fs::path journal(const std::string& texte, const std::string& nom = "releves") {
        const fs::path entree = dossier_ / (nom + ".export");
        std::ofstream(entree, std::ios::binary) << texte;
        const fs::path fichier = dossier_ / (nom + ".journal");
        const int statut = lancer({journal_remote, "-o", fichier.string(), "-"}, entree, dossier_ / "remote.sortie",
                                  dossier_ / "remote.erreurs");
        EXPECT_EQ(statut, 0) << lire(dossier_ / "remote.erreurs");
        return fichier;
    }

    resultat_programme releve(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), QUENTO_RELEVES);
        // A cross build's program runs under its emulator (qemu-aarch64 …).
        std::vector<std::string> emulateur;
        std::istringstream mots(QUENTO_EMULATEUR);
        for (std::string mot; mots >> mot;) {
            emulateur.push_back(mot);
        }
        arguments.insert(arguments.begin(), emulateur.begin(), emulateur.end());
        resultat_programme r;
        r.statut = lancer(arguments, "/dev/null", dossier_ / "sortie", dossier_ / "erreurs");
        r.sortie = lire(dossier_ / "sortie");
        r.erreurs = lire(dossier_ / "erreurs");
        return r;
    }

    fs::path dossier_;
};

// A run: its invocation, its lines (time offset from the run's start, text), its end marker.
struct ligne_run {
    std::int64_t decalage_s;
    std::string texte;
};
struct run_fixture {
    std::int64_t debut_s;  // UTC seconds
    std::vector<ligne_run> lignes;
    std::string fin;  // the marker's SERVICE_RESULT code statut, empty for none
};

std::string export_de(const std::vector<run_fixture>& runs) {
    std::string texte;
    std::uint64_t numero = 1;
    int n = 0;
    for (const run_fixture& run : runs) {
        char invocation[33];
        std::snprintf(invocation, sizeof invocation, "%032x", 0xc0ffee00 + n++);
        entree_export e;
        e.invocation = invocation;
        for (const auto& ligne : run.lignes) {
            e.instant_us = (run.debut_s + ligne.decalage_s) * s_us;
            e.message = ligne.texte;
            e.numero = numero++;
            texte += texte_export(e);
        }
        if (!run.fin.empty()) {
            e.commande = "echo";
            e.instant_us = (run.debut_s + (run.lignes.empty() ? 300 : run.lignes.back().decalage_s)) * s_us + 1000;
            e.message = "fin_execution " + run.fin;
            e.numero = numero++;
            texte += texte_export(e);
        }
    }
    return texte;
}

const std::string a = "001EC0A1B2C3";
const std::string b = "001EC0D4E5F6";
const std::string ok = "resultat=success code=exited statut=0";
const std::string panne = "resultat=exit-code code=exited statut=1";
const std::string borne = "resultat=timeout code=killed statut=TERM";
const std::string port = "Impossible d'ouvrir le port /dev/ttyAMA0. Erreur : No such file or directory";

// 2026-03-29 00:45 UTC, 01:45 in Paris: summer time begins at 01:00 UTC (02:00 becomes 03:00).
constexpr std::int64_t printemps = 1774745100;
// 2026-10-25 00:30 UTC, 02:30 summer time in Paris; at 01:00 UTC 03:00 becomes 02:00 again.
constexpr std::int64_t automne = 1792888200;

const std::vector<run_fixture> annee_fixture = {
    {printemps, {{7, "21.5\t-79\t" + a}}, ok},
    {printemps + 900, {{120, "Problèmes de connexion"}, {127, "Problèmes de connexion"}, {134, "19.0\t-62\t" + b}}, ok},
    {printemps + 1800, {{0, port}}, panne},
    {printemps + 2700, {{130, "Problèmes de connexion"}}, borne},
    {printemps + 3600, {{7, "\xff\xff\xff\xff\t0\t" + a}}, ok},
    // The board off mid-run: no marker; the next run closes it.
    {printemps + 4500, {{120, "Problèmes de connexion"}}, ""},
    {automne, {{7, "12.25\t-80\t" + a}}, ok},
    {automne + 3600, {{7, "-3.5\t-81\t" + a}}, ok},
    // The clock set back 40 minutes: the next run's time is earlier, its place in the order not.
    {automne + 3600 - 2400, {{7, "a,\"b\t-70\t" + b}}, ok},
    {automne + 7200, {}, borne},
};

const std::string csv_attendu =
    "date,resultat,problemes_connexion,charge,temperature,signal,adresse,message\r\n"
    "2026-03-29T01:45:07+01:00,lecture,0,21.5,21.5,-79,001EC0A1B2C3,\r\n"
    "2026-03-29T03:02:00+02:00,lecture,2,19.0,19,-62,001EC0D4E5F6,\r\n"
    "2026-03-29T03:15:00+02:00,échec,0,,,,,Impossible d'ouvrir le port /dev/ttyAMA0. Erreur : No such file or directory\r\n"
    "2026-03-29T03:32:10+02:00,interrompue,1,,,,,\r\n"
    "2026-03-29T03:45:07+02:00,lecture,0,\\xFF\\xFF\\xFF\\xFF,,0,001EC0A1B2C3,\r\n"
    "2026-03-29T04:02:00+02:00,interrompue,1,,,,,\r\n"
    "2026-10-25T02:30:07+02:00,lecture,0,12.25,12.25,-80,001EC0A1B2C3,\r\n"
    "2026-10-25T02:30:07+01:00,lecture,0,-3.5,-3.5,-81,001EC0A1B2C3,\r\n"
    "2026-10-25T02:50:07+02:00,lecture,0,\"a,\"\"b\",,-70,001EC0D4E5F6,\r\n"
    "2026-10-25T03:35:00+01:00,interrompue,0,,,,,\r\n";

TEST_F(releves, csv_de_chaque_resultat) {
    const auto r = releve({"--fichier", journal(export_de(annee_fixture)).string(), "--csv"});
    EXPECT_EQ(r.erreurs, "");
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.sortie, csv_attendu);
}

TEST_F(releves, le_meme_depuis_un_dossier) {
    journal(export_de(annee_fixture));
    const auto r = releve({"--repertoire", dossier_.string(), "--csv"});
    EXPECT_EQ(r.statut, 0) << r.erreurs;
    EXPECT_EQ(r.sortie, csv_attendu);
}

TEST_F(releves, json_lines_aux_memes_noms) {
    const auto r = releve({"--fichier", journal(export_de(annee_fixture)).string(), "--json"});
    EXPECT_EQ(r.statut, 0) << r.erreurs;
    const std::string debut =
        "{\"date\":\"2026-03-29T01:45:07+01:00\",\"resultat\":\"lecture\",\"problemes_connexion\":0,"
        "\"charge\":\"21.5\",\"temperature\":21.5,\"signal\":-79,\"adresse\":\"001EC0A1B2C3\",\"message\":\"\"}\n"
        "{\"date\":\"2026-03-29T03:02:00+02:00\",\"resultat\":\"lecture\",\"problemes_connexion\":2,"
        "\"charge\":\"19.0\",\"temperature\":19,\"signal\":-62,\"adresse\":\"001EC0D4E5F6\",\"message\":\"\"}\n";
    EXPECT_EQ(r.sortie.substr(0, debut.size()), debut);
    EXPECT_NE(r.sortie.find("{\"date\":\"2026-03-29T03:45:07+02:00\",\"resultat\":\"lecture\",\"problemes_connexion\":0,"
                            "\"charge\":\"\\u00ff\\u00ff\\u00ff\\u00ff\",\"temperature\":null,\"signal\":0,"),
              std::string::npos)
        << r.sortie;
    EXPECT_EQ(std::count(r.sortie.begin(), r.sortie.end(), '\n'), 10);
}

TEST_F(releves, tableau_et_bilan) {
    const auto r = releve({"--fichier", journal(export_de(annee_fixture)).string()});
    EXPECT_EQ(r.statut, 0) << r.erreurs;
    EXPECT_EQ(r.sortie.substr(0, r.sortie.find('\n')),
              "date                       résultat     problèmes  charge            température  signal  adresse       message");
    EXPECT_NE(r.sortie.find("\n2026-03-29 03:45:07 +0200  lecture      0          \\xFF\\xFF\\xFF\\xFF               0       001EC0A1B2C3\n"),
              std::string::npos) << r.sortie;
    // The temperature in the payload's own digits.
    EXPECT_NE(r.sortie.find("\n2026-03-29 03:02:00 +0200  lecture      2          19.0              19.0         -62     001EC0D4E5F6\n"),
              std::string::npos) << r.sortie;
    // Each peer's figures apart, its silent or garbled payloads counted but not averaged.
    const std::string bilan = "10 exécutions : 6 lectures, 1 échec, 3 interrompues ; dernière lecture 2026-10-25 "
                              "02:50:07 +0200, il y a ";
    const std::string pairs = "  001EC0A1B2C3 : 4 lectures, température mini -3.5 °C, moyenne 10.1 °C, maxi 21.5 °C\n"
                              "  001EC0D4E5F6 : 2 lectures, température mini 19.0 °C, moyenne 19.0 °C, maxi 19.0 °C\n";
    const std::size_t debut = r.sortie.find("\n10 exécutions") + 1;
    EXPECT_EQ(r.sortie.substr(debut, bilan.size()), bilan);
    EXPECT_EQ(r.sortie.substr(r.sortie.size() - pairs.size()), pairs);
}

TEST_F(releves, les_noms_des_pairs_de_la_configuration) {
    const auto fichier = journal(export_de(annee_fixture)).string();
    const fs::path conf = dossier_ / "centrale.conf";
    std::ofstream(conf) << "# deux thermomètres\npair = 00:1e:c0:d4:e5:f6 grenier\npair = 001ec0a1b2c3 salon\n";
    const auto r = releve({"--fichier", fichier, "--config", conf.string()});
    EXPECT_EQ(r.statut, 0) << r.erreurs;
    EXPECT_NE(r.sortie.find(" -62     001EC0D4E5F6 (grenier)\n"), std::string::npos) << r.sortie;
    // The configuration's order.
    const std::string pairs =
        "  001EC0D4E5F6 (grenier) : 2 lectures, température mini 19.0 °C, moyenne 19.0 °C, maxi 19.0 °C\n"
        "  001EC0A1B2C3 (salon) : 4 lectures, température mini -3.5 °C, moyenne 10.1 °C, maxi 21.5 °C\n";
    EXPECT_EQ(r.sortie.substr(r.sortie.size() - pairs.size()), pairs);
    // --pair by its name, and by its address in every form.
    const auto par_nom = releve({"--fichier", fichier, "--config", conf.string(), "--csv", "--pair", "grenier"});
    EXPECT_EQ(par_nom.statut, 0) << par_nom.erreurs;
    EXPECT_EQ(std::count(par_nom.sortie.begin(), par_nom.sortie.end(), '\n'), 7);
    EXPECT_EQ(par_nom.sortie.find(a), std::string::npos);
    for (const char* forme : {"001ec0d4e5f6", "00:1E:C0:D4:E5:F6", "001EC0D4E5F6"}) {
        EXPECT_EQ(releve({"--fichier", fichier, "--config", conf.string(), "--csv", "--pair", forme}).sortie,
                  par_nom.sortie)
            << forme;
    }
    // A name the configuration does not list, a configuration that is wrong or missing.
    const auto inconnu = releve({"--fichier", fichier, "--config", conf.string(), "--pair", "cave"});
    EXPECT_EQ(inconnu.statut, 2);
    EXPECT_EQ(inconnu.erreurs, "quento-releves : « cave » n'est ni une adresse (12 chiffres hexadécimaux, avec ou "
                               "sans deux-points) ni le nom d'un pair de la configuration\n"
                               "Essayez « quento-releves --aide ».\n");
    std::ofstream(conf) << "pair = 001ec0a1b2c3 salon\ncouleur = bleu\n";
    const auto fausse = releve({"--fichier", fichier, "--config", conf.string()});
    EXPECT_EQ(fausse.statut, 5);
    EXPECT_EQ(fausse.sortie, "");
    EXPECT_EQ(fausse.erreurs, "quento-releves : " + conf.string() +
                                  ", ligne 2 : clé inconnue « couleur » (seule « pair » est connue)\n");
    const auto absente = releve({"--fichier", fichier, "--config", (dossier_ / "absente.conf").string()});
    EXPECT_EQ(absente.statut, 5);
    EXPECT_EQ(absente.erreurs.rfind("quento-releves : " + (dossier_ / "absente.conf").string() + " : ", 0), 0u)
        << absente.erreurs;
}

TEST_F(releves, rien_de_choisi_dit_ce_que_le_journal_tient) {
    const auto fichier = journal(export_de(annee_fixture)).string();
    const std::string tient = "le journal en tient 10 exécutions, du 2026-03-29 01:45:07 +0100 au "
                              "2026-10-25 03:35:00 +0100";
    const auto fenetre = releve({"--fichier", fichier, "--depuis", "2025-01-01", "--jusqua", "2025-01-31"});
    EXPECT_EQ(fenetre.statut, 0) << fenetre.erreurs;
    EXPECT_EQ(fenetre.sortie, "Aucun relevé entre le 2025-01-01 00:00:00 +0100 et le 2025-01-31 23:59:59 +0100 ; " +
                                  tient + ".\n");
    const auto pair = releve({"--fichier", fichier, "--pair", "001EC0000000", "--depuis", "2026-10-25 03:40"});
    EXPECT_EQ(pair.sortie, "Aucun relevé du pair 001EC0000000 depuis le 2026-10-25 03:40:00 +0100 ; " + tient +
                               " ; pairs lus : 001EC0A1B2C3, 001EC0D4E5F6.\n");
    // Only failures, which belong to no peer: the table, and which peers were read.
    const auto echecs = releve({"--fichier", fichier, "--pair", "001EC0000000"});
    EXPECT_EQ(echecs.statut, 0) << echecs.erreurs;
    const std::string fin = "Aucune lecture du pair 001EC0000000 ; pairs lus : 001EC0A1B2C3, 001EC0D4E5F6.\n";
    EXPECT_EQ(echecs.sortie.substr(echecs.sortie.size() - fin.size()), fin);
}

TEST_F(releves, dates_de_l_automne_du_jour_et_du_programme) {
    const auto fichier = journal(export_de(annee_fixture)).string();
    const auto csv = [&](const std::string& depuis, const std::string& jusqua) {
        const auto r = releve({"--fichier", fichier, "--csv", "--depuis", depuis, "--jusqua", jusqua});
        EXPECT_EQ(r.statut, 0) << r.erreurs;
        std::vector<std::string> dates;
        for (std::size_t i = r.sortie.find('\n') + 1; i < r.sortie.size(); i = r.sortie.find('\n', i) + 1) {
            dates.push_back(r.sortie.substr(i, 25));
        }
        return dates;
    };
    using v = std::vector<std::string>;
    // 02:00 comes twice: both hours, and the run dated by the clock set back.
    EXPECT_EQ(csv("2026-10-25 02:00", "2026-10-25 03:00"),
              (v{"2026-10-25T02:30:07+02:00", "2026-10-25T02:30:07+01:00", "2026-10-25T02:50:07+02:00"}));
    // A day alone, given to --jusqua, is the whole day.
    EXPECT_EQ(csv("2026-03-29", "2026-03-29").size(), 6u);
    // The CSV's and the table's dates typed back.
    EXPECT_EQ(csv("2026-10-25T02:30:07+01:00", "2026-10-25 03:36:00 +0100"),
              (v{"2026-10-25T02:30:07+01:00", "2026-10-25T03:35:00+01:00"}));
}

TEST_F(releves, un_pair_seulement) {
    const auto r = releve({"--fichier", journal(export_de(annee_fixture)).string(), "--csv", "--pair", b});
    EXPECT_EQ(r.statut, 0) << r.erreurs;
    EXPECT_EQ(r.sortie.find(a), std::string::npos);
    EXPECT_NE(r.sortie.find(",échec,"), std::string::npos);  // failures belong to no peer: kept
    EXPECT_EQ(std::count(r.sortie.begin(), r.sortie.end(), '\n'), 7);
}

TEST_F(releves, une_fenetre_de_temps) {
    const auto r = releve({"--fichier", journal(export_de(annee_fixture)).string(), "--csv", "--depuis",
                           "2026-03-29 03:10", "--jusqua", "2026-03-29 03:40"});
    EXPECT_EQ(r.statut, 0) << r.erreurs;
    EXPECT_EQ(r.sortie,
              "date,resultat,problemes_connexion,charge,temperature,signal,adresse,message\r\n"
              "2026-03-29T03:15:00+02:00,échec,0,,,,,Impossible d'ouvrir le port /dev/ttyAMA0. Erreur : No such file or directory\r\n"
              "2026-03-29T03:32:10+02:00,interrompue,1,,,,,\r\n");
}

TEST_F(releves, un_run_a_cheval_sur_la_fenetre_vient_entier) {
    // Its first line at 03:02:00, its reading at 03:02:14: --depuis 03:02:05 leaves it out,
    // --depuis 03:01 takes it with its two connection problems, --jusqua 03:02:05 too.
    const auto fichier = journal(export_de(annee_fixture)).string();
    const auto sans = releve({"--fichier", fichier, "--csv", "--depuis", "2026-03-29 03:02:05", "--jusqua", "2026-03-29 03:10"});
    EXPECT_EQ(sans.statut, 0) << sans.erreurs;
    EXPECT_EQ(sans.sortie.find("lecture,2,"), std::string::npos) << sans.sortie;
    const auto avec = releve({"--fichier", fichier, "--csv", "--depuis", "2026-03-29 03:01", "--jusqua",
                              "2026-03-29 03:02:05"});
    EXPECT_EQ(avec.sortie, "date,resultat,problemes_connexion,charge,temperature,signal,adresse,message\r\n"
                           "2026-03-29T03:02:00+02:00,lecture,2,19.0,19,-62,001EC0D4E5F6,\r\n");
}

TEST_F(releves, une_fenetre_apres_une_horloge_remise_en_arriere) {
    // The run of 00:50:07 UTC, written after the clock was set back 40 minutes, comes after the
    // one of 01:30:07 in the journal. journalctl stops at the first entry past its --until, and
    // finds its --since by halving the file as if its times only grew: a window read only 10
    // minutes wider than asked lost runs on either side.
    const auto fichier = journal(export_de(annee_fixture)).string();
    const auto jusqua = releve({"--fichier", fichier, "--csv", "--depuis", "@" + std::to_string(automne - 600),
                                "--jusqua", "@" + std::to_string(automne + 1500)});
    EXPECT_EQ(jusqua.statut, 0) << jusqua.erreurs;
    EXPECT_EQ(jusqua.sortie, "date,resultat,problemes_connexion,charge,temperature,signal,adresse,message\r\n"
                             "2026-10-25T02:30:07+02:00,lecture,0,12.25,12.25,-80,001EC0A1B2C3,\r\n"
                             "2026-10-25T02:50:07+02:00,lecture,0,\"a,\"\"b\",,-70,001EC0D4E5F6,\r\n");
    // An hour back after the run of 12:00 (Paris), then a week of runs: --depuis 11:40.
    constexpr std::int64_t midi = 1780308000;  // 2026-06-01 10:00 UTC
    std::vector<run_fixture> semaine = {{midi - 2 * 86400, {{7, "18.5\t-70\t" + a}}, ok},
                                        {midi - 86400, {{7, "18.5\t-70\t" + a}}, ok},
                                        {midi, {{7, "24.0\t-60\t" + a}}, ok},
                                        {midi + 900 - 3600, {{7, "24.5\t-61\t" + a}}, ok},
                                        {midi + 1800 - 3600, {{7, "25.0\t-62\t" + a}}, ok}};
    for (int jour = 1; jour <= 7; ++jour) {
        semaine.push_back({midi + jour * 86400, {{7, "20.0\t-65\t" + a}}, ok});
    }
    const auto depuis = releve({"--fichier", journal(export_de(semaine), "semaine").string(), "--csv", "--depuis",
                                "2026-06-01 11:40", "--jusqua", "2026-06-02 12:01"});
    EXPECT_EQ(depuis.statut, 0) << depuis.erreurs;
    EXPECT_EQ(depuis.sortie, "date,resultat,problemes_connexion,charge,temperature,signal,adresse,message\r\n"
                             "2026-06-01T12:00:07+02:00,lecture,0,24.0,24,-60,001EC0A1B2C3,\r\n"
                             "2026-06-02T12:00:07+02:00,lecture,0,20.0,20,-65,001EC0A1B2C3,\r\n");
}

TEST_F(releves, verifier_ses_deux_statuts) {
    const std::int64_t maintenant =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto fichier = journal(export_de({{maintenant - 3600 - 7, {{7, "21.5\t-79\t" + a}}, ok},
                                            {maintenant - 1800, {{0, port}}, panne}}))
                             .string();
    const auto jeune = releve({"--fichier", fichier, "--verifier", "2h"});
    EXPECT_EQ(jeune.statut, 0);
    EXPECT_EQ(jeune.sortie.substr(0, 38), "quento-releves : dernière lecture le ");
    EXPECT_NE(jeune.sortie.find("(il y a 1 h 0 min)\n"), std::string::npos) << jeune.sortie;
    const auto vieille = releve({"--fichier", fichier, "--verifier", "90s"});
    EXPECT_EQ(vieille.statut, 1);
    EXPECT_EQ(vieille.sortie.substr(0, 48), "quento-releves : aucune lecture depuis 1 h 0 min");
}

TEST_F(releves, aucune_lecture) {
    const auto fichier = journal(export_de({{printemps, {{0, port}}, panne}})).string();
    const auto verification = releve({"--fichier", fichier, "--verifier", "1h"});
    EXPECT_EQ(verification.statut, 1);
    EXPECT_EQ(verification.sortie, "quento-releves : aucune lecture dans le journal\n");
    const auto vide = releve({"--repertoire", (dossier_ / "vide").string()});
    EXPECT_EQ(vide.statut, 3);  // journalctl: no such folder
    fs::create_directories(dossier_ / "vide");
    const auto rien = releve({"--repertoire", (dossier_ / "vide").string()});
    EXPECT_EQ(rien.statut, 0) << rien.erreurs;
    EXPECT_EQ(rien.sortie, "Aucun relevé dans le journal.\n");
    const auto csv = releve({"--repertoire", (dossier_ / "vide").string(), "--csv"});
    EXPECT_EQ(csv.sortie, "date,resultat,problemes_connexion,charge,temperature,signal,adresse,message\r\n");
}

TEST_F(releves, un_journal_illisible) {
    const auto absent = releve({"--fichier", (dossier_ / "absent.journal").string()});
    EXPECT_EQ(absent.statut, 3);
    EXPECT_EQ(absent.sortie, "");
    EXPECT_EQ(absent.erreurs, "quento-releves : le fichier « " + (dossier_ / "absent.journal").string() +
                                  " » n'existe pas\n");
    const auto dossier = releve({"--repertoire", (dossier_ / "absent").string()});
    EXPECT_EQ(dossier.statut, 3);
    EXPECT_EQ(dossier.erreurs, "quento-releves : le dossier « " + (dossier_ / "absent").string() + " » n'existe pas\n");
    // Cut short: journalctl opens no file of it.
    const std::string entier = lire(journal(export_de(annee_fixture)));
    const fs::path coupe = dossier_ / "coupe.journal";
    std::ofstream(coupe, std::ios::binary) << entier.substr(0, 4000);
    const auto r = releve({"--fichier", coupe.string()});
    EXPECT_EQ(r.statut, 3);
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(r.erreurs, "quento-releves : le fichier « " + coupe.string() +
                             " » est tronqué ou abîmé : journalctl ne peut pas l'ouvrir ; recopiez-le depuis la carte, "
                             "ou « journalctl --verify --file=" + coupe.string() + " » dit ce qui manque\n");
    // In a folder, journalctl leaves it aside and reads the others.
    fs::create_directories(dossier_ / "copie");
    fs::copy_file(coupe, dossier_ / "copie" / "coupe.journal");
    fs::copy_file(dossier_ / "releves.journal", dossier_ / "copie" / "releves.journal");
    const auto copie = releve({"--repertoire", (dossier_ / "copie").string(), "--csv"});
    EXPECT_EQ(copie.statut, 0);
    EXPECT_EQ(copie.sortie, csv_attendu);
    EXPECT_EQ(copie.erreurs, "quento-releves : le fichier de journal « " + (dossier_ / "copie" / "coupe.journal").string() +
                                 " » est tronqué : ses relevés sont laissés de côté ; recopiez-le depuis la carte\n");
}

TEST_F(releves, un_journal_abime) {
    // Bytes overwritten past the header: journalctl reads what it can; so does quento-releves.
    std::string contenu = lire(journal(export_de(annee_fixture)));
    const std::size_t milieu = contenu.find("fin_execution resultat=timeout", 4096);
    ASSERT_NE(milieu, std::string::npos);
    for (std::size_t i = milieu - 64; i < milieu + 256 && i < contenu.size(); ++i) {
        contenu[i] = static_cast<char>(0x5a);
    }
    std::ofstream(dossier_ / "abime.journal", std::ios::binary) << contenu;
    const auto r = releve({"--fichier", (dossier_ / "abime.journal").string(), "--csv"});
    EXPECT_TRUE(r.statut == 0 || r.statut == 3) << r.statut;
    if (r.statut == 0) {
        EXPECT_EQ(r.sortie.substr(0, 75), "date,resultat,problemes_connexion,charge,temperature,signal,adresse,message");
    }
}

TEST_F(releves, un_journal_lu_en_partie_le_dit) {
    // 64 KiB of noise in the middle of 600 runs: journalctl stops there, with status 0 and no word.
    std::vector<run_fixture> runs;
    for (int n = 0; n < 600; ++n) {
        runs.push_back({printemps + 900LL * n, {{7, "21.5\t-79\t" + a}}, ok});
    }
    std::string contenu = lire(journal(export_de(runs)));
    for (std::size_t i = contenu.size() / 2; i < contenu.size() / 2 + 65536 && i < contenu.size(); ++i) {
        contenu[i] = static_cast<char>(i * 7919 % 251);
    }
    const fs::path abime = dossier_ / "abime.journal";
    std::ofstream(abime, std::ios::binary) << contenu;
    const auto r = releve({"--fichier", abime.string(), "--csv"});
    EXPECT_EQ(r.statut, 0);
    const auto lignes = std::count(r.sortie.begin(), r.sortie.end(), '\n') - 1;
    EXPECT_LT(lignes, 600);
    const std::string debut = "quento-releves : le fichier « " + abime.string() + " » est abîmé : " +
                              std::to_string(lignes) + " exécutions lues, mais ";
    const std::string fin = " de ses 1200 entrées sont illisibles ; « journalctl --verify --file=" + abime.string() +
                            " » dit où\n";
    EXPECT_EQ(r.erreurs.substr(0, debut.size()), debut) << r.erreurs;
    EXPECT_GE(r.erreurs.size(), fin.size());
    EXPECT_EQ(r.erreurs.substr(r.erreurs.size() - std::min(fin.size(), r.erreurs.size())), fin) << r.erreurs;
    // The check says it too, and fails.
    const auto verification = releve({"--fichier", abime.string(), "--verifier", "1000j"});
    EXPECT_EQ(verification.statut, 1);
    EXPECT_EQ(verification.erreurs, r.erreurs);
    EXPECT_EQ(verification.sortie.rfind("quento-releves : dernière lecture le ", 0), 0u) << verification.sortie;
}

TEST_F(releves, une_lecture_datee_dans_le_futur) {
    const std::int64_t maintenant =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto fichier = journal(export_de({{maintenant - 3600, {{7, "21.5\t-79\t" + a}}, ok},
                                            {maintenant + 2 * 86400 + 7200, {{7, "21.5\t-79\t" + a}}, ok}}))
                             .string();
    const auto r = releve({"--fichier", fichier, "--verifier", "2h"});
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.sortie.rfind("quento-releves : la dernière lecture est datée du ", 0), 0u) << r.sortie;
    const std::string fin = ", dans 2 j 2 h : l'horloge de la carte était fausse ou l'est maintenant (timedatectl la "
                            "montre)\n";
    ASSERT_GE(r.sortie.size(), fin.size());
    EXPECT_EQ(r.sortie.substr(r.sortie.size() - fin.size()), fin) << r.sortie;
}

// journalctl replaced by a script that says what the real one says without the rights, or
// when the namespace has never been written.
class releves_journalctl_simule : public releves {
protected:
    resultat_programme avec_journalctl(const std::string& script, std::vector<std::string> arguments) {
        const fs::path faux = dossier_ / "journalctl";
        std::ofstream(faux) << "#!/bin/sh\n" << script;
        fs::permissions(faux, fs::perms::owner_all);
        const char* chemin = std::getenv("PATH");
        const std::string ancien = chemin ? chemin : "";
        ::setenv("PATH", (dossier_.string() + ":" + ancien).c_str(), 1);
        auto r = releve(std::move(arguments));
        ::setenv("PATH", ancien.c_str(), 1);
        return r;
    }
};

TEST_F(releves_journalctl_simule, sans_les_droits) {
    const auto r = avec_journalctl(
        "echo 'No journal files were opened due to insufficient permissions.' >&2\n"
        "echo \"Hint: You are currently not seeing messages from other users and the system.\" >&2\n"
        "echo \"      Users in groups 'adm', 'systemd-journal' can see all messages.\" >&2\n",
        {"--csv"});
    EXPECT_EQ(r.statut, 3);
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(r.erreurs, "quento-releves : pas le droit de lire le journal « quento » : ajoutez-vous au groupe adm "
                         "(sudo adduser $USER adm), puis ouvrez une nouvelle session\n");
}

TEST_F(releves_journalctl_simule, sans_journal_quento) {
    const std::string script = "case \"$*\" in *--header*) echo 'No journal files were found.' >&2;; esac\n";
    const std::string conseil =
        "quento-releves : cette machine n'a pas de journal « quento » : quento-centrale n'y a jamais écrit. "
        "« systemctl list-timers quento-centrale.timer » montre si son minuteur tourne, « systemctl status "
        "quento-centrale » comment s'est passée sa dernière exécution.\n";
    const auto r = avec_journalctl(script, {});
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.sortie, "Aucun relevé dans le journal.\n");
    EXPECT_EQ(r.erreurs, conseil);
    const auto verification = avec_journalctl(script, {"--verifier", "1h"});
    EXPECT_EQ(verification.statut, 1);
    EXPECT_EQ(verification.sortie, "quento-releves : aucune lecture dans le journal\n");
    EXPECT_EQ(verification.erreurs, conseil);
}

TEST_F(releves_journalctl_simule, une_autre_erreur_passe_telle_quelle) {
    const auto r = avec_journalctl("echo 'Failed to open files: Input/output error' >&2\nexit 1\n", {});
    EXPECT_EQ(r.statut, 3);
    EXPECT_EQ(r.erreurs, "quento-releves : journalctl ne peut pas ouvrir le journal « quento » : Input/output error\n");
    const auto muet = avec_journalctl("exit 2\n", {});
    EXPECT_EQ(muet.statut, 3);
    EXPECT_EQ(muet.erreurs, "quento-releves : journalctl n'a pas pu lire le journal « quento » (statut 2)\n");
}

struct cas_refus {
    const char* nom;
    std::vector<std::string> arguments;
    std::string erreurs;
};

TEST_F(releves, ligne_de_commande_refusee) {
    const std::string aide = "Essayez « quento-releves --aide ».\n";
    const std::string formes =
        "2026-12-25, \"2026-12-25 06:00\", \"2026-12-25 06:00:30\", 2026-12-25T06:00:30+01:00, \"2026-12-25 "
        "06:00:30 +0100\", 06:00, maintenant, aujourd'hui, hier, demain, now, today, yesterday, tomorrow, -2h, +30min, "
        "\"il y a 3 j\", \"dans 2 h\", \"3j ago\", @SECONDES";
    const cas_refus table[] = {
        {"date", {"--depuis", "hier soir"},
         "quento-releves : date invalide pour « --depuis » : « hier soir » ; formes acceptées : " + formes + "\n" + aide},
        {"jour", {"--jusqua", "2026-02-30"},
         "quento-releves : date invalide pour « --jusqua » : « 2026-02-30 » ; formes acceptées : " + formes + "\n" +
             aide},
        {"duree", {"--verifier", "2 heures"},
         "quento-releves : durée invalide pour « --verifier » : « 2 heures » (par exemple 90min, 2h, 1j)\n" + aide},
        {"valeur", {"--svg"}, "quento-releves : l'option « --svg » attend une valeur\n" + aide},
        {"inconnue", {"--tableau"}, "quento-releves : option non reconnue « --tableau »\n" + aide},
        {"deux_sources", {"--fichier", "a", "--repertoire", "b"},
         "quento-releves : une seule source : --fichier ou --repertoire, une fois\n" + aide},
        {"deux_formats", {"--csv", "--json"}, "quento-releves : --csv et --json s'excluent\n" + aide},
        {"deux_fois", {"--csv", "--csv"}, "quento-releves : l'option « --csv » est donnée deux fois\n" + aide},
        {"deux_depuis", {"--depuis", "hier", "--depuis=today"},
         "quento-releves : l'option « --depuis » est donnée deux fois\n" + aide},
        {"pair_vide", {"--pair", ""},
         "quento-releves : « --pair » attend une adresse ou le nom d'un pair, pas un texte vide\n" + aide},
        {"pair_court", {"--pair", "001EC0A1B2"},
         "quento-releves : « 001EC0A1B2 » n'est ni une adresse (12 chiffres hexadécimaux, avec ou sans deux-points) "
         "ni le nom d'un pair de la configuration\n" + aide},
        {"config_vide", {"--config="}, "quento-releves : chemin vide pour « --config »\n" + aide},
        {"verifier_et_csv", {"--verifier", "1h", "--csv"},
         "quento-releves : --verifier ne se combine pas avec --csv, --json ou --svg\n" + aide},
        {"image_et_csv_sur_la_sortie", {"--svg", "-", "--csv"},
         "quento-releves : --svg - écrit l'image sur la sortie standard : pas avec --csv ou --json\n" + aide},
        {"a_l_envers", {"--depuis", "2026-03-02", "--jusqua", "2026-03-01"},
         "quento-releves : --jusqua est avant --depuis\n" + aide},
        {"en_trop", {"journal"}, "quento-releves : argument en trop « journal »\n" + aide},
    };
    for (const auto& c : table) {
        const auto r = releve(c.arguments);
        EXPECT_EQ(r.statut, 2) << c.nom;
        EXPECT_EQ(r.sortie, "") << c.nom;
        EXPECT_EQ(r.erreurs, c.erreurs) << c.nom;
    }
}

TEST_F(releves, image_et_fichier_impossible) {
    const auto fichier = journal(export_de(annee_fixture)).string();
    const auto r = releve({"--fichier", fichier, "--csv", "--svg", (dossier_ / "releves.svg").string()});
    EXPECT_EQ(r.statut, 0) << r.erreurs;
    EXPECT_EQ(r.sortie, csv_attendu);
    const std::string svg = lire(dossier_ / "releves.svg");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    EXPECT_EQ(svg.find("href"), std::string::npos);
    EXPECT_NE(svg.find(">001EC0D4E5F6</text>"), std::string::npos);  // the legend's two peers
    EXPECT_NE(svg.find(">001EC0A1B2C3</text>"), std::string::npos);
    // A path that cannot be written is told before the table, which is not printed.
    const auto refus = releve({"--fichier", fichier, "--svg", (dossier_ / "non" / "releves.svg").string()});
    EXPECT_EQ(refus.statut, 4);
    EXPECT_EQ(refus.sortie, "");
    EXPECT_EQ(refus.erreurs, "quento-releves : impossible d'écrire " + (dossier_ / "non" / "releves.svg").string() +
                                 " : fichier ou dossier introuvable\n");
}

TEST_F(releves, image_sur_la_sortie_standard) {
    // "-": the picture alone on standard output, the same bytes as in a file.
    const auto fichier = journal(export_de(annee_fixture)).string();
    const auto r = releve({"--fichier", fichier, "--svg", "-"});
    EXPECT_EQ(r.statut, 0) << r.erreurs;
    EXPECT_EQ(r.erreurs, "");
    ASSERT_EQ(r.sortie.rfind("<?xml", 0), 0u);
    EXPECT_EQ(releve({"--fichier", fichier, "--svg", (dossier_ / "releves.svg").string()}).statut, 0);
    EXPECT_EQ(r.sortie, lire(dossier_ / "releves.svg"));
}

TEST_F(releves, une_image_ratee_laisse_l_ancienne_entiere) {
    // journalctl cannot read the store: the old picture stays as it was, no provisional file left.
    const fs::path image = dossier_ / "releves.svg";
    std::ofstream(image) << "ancienne";
    const auto r = releve({"--fichier", (dossier_ / "absent.journal").string(), "--svg", image.string()});
    EXPECT_EQ(r.statut, 3) << r.erreurs;
    EXPECT_EQ(lire(image), "ancienne");
    std::size_t fichiers = 0;
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(dossier_)) {
        fichiers += f.path().filename().string().starts_with(".releves.svg") ? 1 : 0;
    }
    EXPECT_EQ(fichiers, 0u);
}

TEST_F(releves, sans_journalctl) {
    // PATH without journalctl: execvp fails, the status says so.
    const char* chemin = std::getenv("PATH");
    const std::string ancien = chemin ? chemin : "";
    ::setenv("PATH", dossier_.c_str(), 1);
    const auto r = releve({"--csv"});
    ::setenv("PATH", ancien.c_str(), 1);
    EXPECT_EQ(r.statut, 3);
    EXPECT_EQ(r.erreurs, "quento-releves : impossible de lancer journalctl : No such file or directory\n");
}

TEST_F(releves, la_suite_apres_le_curseur_d_un_run) {
    // As the publisher reads: the runs, then from after the cursor of the first one only what follows.
    const source_journal source{source_journal::genre::fichier, journal(export_de(annee_fixture)).string()};
    lecteur_executions tout;
    int morceaux = 0;
    const auto lue = lire_par_journalctl(arguments_journalctl(source, std::nullopt, std::nullopt), tout,
                                         [&] { ++morceaux; });
    ASSERT_TRUE(lue.lance);
    ASSERT_EQ(lue.statut, 0) << lue.erreurs;
    EXPECT_GE(morceaux, 1);
    const auto runs = tout.prendre_terminees();
    ASSERT_EQ(runs.size(), 10u);
    lecteur_executions suite;
    lire_par_journalctl(arguments_journalctl(source, std::nullopt, std::nullopt, runs[2].curseur), suite);
    const auto apres = suite.prendre_terminees();
    ASSERT_EQ(apres.size(), 7u);
    EXPECT_EQ(apres[0].invocation, runs[3].invocation);
    EXPECT_EQ(apres[0].resultat, resultat_execution::interrompue);
    EXPECT_EQ(apres.back().curseur, runs.back().curseur);
}

TEST(arguments_journalctl, source_fenetre_curseur) {
    using v = std::vector<std::string>;
    const std::string champs = "--output-fields=MESSAGE,_SYSTEMD_INVOCATION_ID,_SYSTEMD_UNIT,_BOOT_ID,_LINE_BREAK";
    EXPECT_EQ(arguments_journalctl({}, std::nullopt, std::nullopt),
              (v{"journalctl", "--no-pager", "--output=export", champs, "--namespace=quento"}));
    EXPECT_EQ(arguments_journalctl({source_journal::genre::repertoire, "/mnt/j"}, 1700000000500000, -1500000),
              (v{"journalctl", "--no-pager", "--output=export", champs, "--directory=/mnt/j",
                 "--since=@1700000000.500000", "--until=@-1.500000"}));
    EXPECT_EQ(arguments_journalctl({source_journal::genre::fichier, "-f.journal"}, std::nullopt, std::nullopt,
                                   std::string("s=1;i=2"), true),
              (v{"journalctl", "--no-pager", "--output=export", champs, "--file=-f.journal",
                 "--after-cursor=s=1;i=2", "--follow"}));
}

TEST_F(releves, aide) {
    const auto r = releve({"--aide"});
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.sortie.rfind("Utilisation : quento-releves [OPTION]...\n", 0), 0u);
    EXPECT_EQ(releve({"--help"}).sortie, r.sortie);
    EXPECT_EQ(releve({"-h"}).sortie, r.sortie);
    // The version without a journal or a configuration read: nothing on stderr, status 0.
    const auto version = releve({"--version", "--config", "/absente.conf"});
    EXPECT_EQ(version.sortie, std::string("quento-releves ") + QUENTO_VERSION + "\n");
    EXPECT_EQ(version.erreurs, "");
    EXPECT_EQ(version.statut, 0);
    const auto deux_fois = releve({"--version", "--version"});
    EXPECT_EQ(deux_fois.erreurs,
              "quento-releves : l'option « --version » est donnée deux fois\nEssayez « quento-releves --aide ».\n");
    EXPECT_EQ(deux_fois.statut, 2);
}

}  // namespace

// Runs of a central with its peers listed: a result line a peer read, one line a peer not heard
// (the run then ends with status 4).
const std::string c = "001EC0070809";
const std::string partiel = "resultat=exit-code code=exited statut=4";
constexpr std::int64_t hiver = 1767261600;  // 2026-01-01 10:00 UTC, 11:00 in Paris
const std::vector<run_fixture> trois_pairs_fixture = {
    {hiver, {{7, "21.5\t-79\t" + a}, {14, "19.0\t-62\t" + b}, {21, "4.5\t-88\t" + c}}, ok},
    {hiver + 900, {{7, "21.0\t-78\t" + a}, {14, "Pair " + b + " (grenier) : non entendu"}, {21, "5.0\t-87\t" + c}},
     partiel},
    {hiver + 1800, {{7, "20.5\t-77\t" + a}, {14, "18.0\t-61\t" + b}}, ok},
};

TEST_F(releves, plusieurs_pairs_en_csv_une_ligne_par_lecture) {
    const auto r = releve({"--fichier", journal(export_de(trois_pairs_fixture)).string(), "--csv"});
    EXPECT_EQ(r.erreurs, "");
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.sortie,
              "date,resultat,problemes_connexion,charge,temperature,signal,adresse,message\r\n"
              "2026-01-01T11:00:07+01:00,lecture,0,21.5,21.5,-79,001EC0A1B2C3,\r\n"
              "2026-01-01T11:00:07+01:00,lecture,0,19.0,19,-62,001EC0D4E5F6,\r\n"
              "2026-01-01T11:00:07+01:00,lecture,0,4.5,4.5,-88,001EC0070809,\r\n"
              "2026-01-01T11:15:07+01:00,lecture,0,21.0,21,-78,001EC0A1B2C3,\r\n"
              "2026-01-01T11:15:07+01:00,lecture,0,5.0,5,-87,001EC0070809,\r\n"
              "2026-01-01T11:15:07+01:00,échec,0,,,,001EC0D4E5F6,Pair 001EC0D4E5F6 (grenier) : non entendu\r\n"
              "2026-01-01T11:30:07+01:00,lecture,0,20.5,20.5,-77,001EC0A1B2C3,\r\n"
              "2026-01-01T11:30:07+01:00,lecture,0,18.0,18,-61,001EC0D4E5F6,\r\n");
}

TEST_F(releves, plusieurs_pairs_en_json_les_memes_lignes) {
    const auto r = releve({"--fichier", journal(export_de(trois_pairs_fixture)).string(), "--json"});
    EXPECT_EQ(r.statut, 0) << r.erreurs;
    EXPECT_EQ(std::count(r.sortie.begin(), r.sortie.end(), '\n'), 8);
    EXPECT_NE(r.sortie.find("{\"date\":\"2026-01-01T11:15:07+01:00\",\"resultat\":\"échec\",\"problemes_connexion\":0,"
                            "\"charge\":\"\",\"temperature\":null,\"signal\":null,\"adresse\":\"001EC0D4E5F6\","
                            "\"message\":\"Pair 001EC0D4E5F6 (grenier) : non entendu\"}\n"),
              std::string::npos)
        << r.sortie;
}

TEST_F(releves, plusieurs_pairs_au_tableau_et_au_bilan) {
    const auto r = releve({"--fichier", journal(export_de(trois_pairs_fixture)).string()});
    EXPECT_EQ(r.statut, 0) << r.erreurs;
    EXPECT_NE(r.sortie.find("\n2026-01-01 11:00:07 +0100  lecture   0          4.5     4.5          -88     001EC0070809\n"),
              std::string::npos)
        << r.sortie;
    EXPECT_NE(r.sortie.find("\n2026-01-01 11:15:07 +0100  échec     0                                       001EC0D4E5F6  "
                            "Pair 001EC0D4E5F6 (grenier) : non entendu\n"),
              std::string::npos)
        << r.sortie;
    const std::string pairs =
        "  001EC0A1B2C3 : 3 lectures, température mini 20.5 °C, moyenne 21.0 °C, maxi 21.5 °C\n"
        "  001EC0D4E5F6 : 2 lectures, température mini 18.0 °C, moyenne 18.5 °C, maxi 19.0 °C, 1 fois non entendu\n"
        "  001EC0070809 : 2 lectures, température mini 4.5 °C, moyenne 4.8 °C, maxi 5.0 °C\n";
    EXPECT_NE(r.sortie.find("\n3 exécutions : 3 lectures, 0 échec, 0 interrompue ; "), std::string::npos) << r.sortie;
    ASSERT_GE(r.sortie.size(), pairs.size());
    EXPECT_EQ(r.sortie.substr(r.sortie.size() - pairs.size()), pairs);
}

TEST_F(releves, plusieurs_pairs_un_seul_choisi) {
    const auto fichier = journal(export_de(trois_pairs_fixture)).string();
    const fs::path conf = dossier_ / "centrale.conf";
    std::ofstream(conf) << "pair = " + a + " salon\npair = " + b + " grenier\npair = " + c + " cave\n";
    const auto grenier = releve({"--fichier", fichier, "--config", conf.string(), "--csv", "--pair", "grenier"});
    EXPECT_EQ(grenier.statut, 0) << grenier.erreurs;
    EXPECT_EQ(grenier.sortie,
              "date,resultat,problemes_connexion,charge,temperature,signal,adresse,message\r\n"
              "2026-01-01T11:00:07+01:00,lecture,0,19.0,19,-62,001EC0D4E5F6,\r\n"
              "2026-01-01T11:15:07+01:00,échec,0,,,,001EC0D4E5F6,Pair 001EC0D4E5F6 (grenier) : non entendu\r\n"
              "2026-01-01T11:30:07+01:00,lecture,0,18.0,18,-61,001EC0D4E5F6,\r\n");
    const auto cave = releve({"--fichier", fichier, "--config", conf.string(), "--pair", "cave"});
    EXPECT_EQ(cave.statut, 0) << cave.erreurs;
    EXPECT_NE(cave.sortie.find("\n2 exécutions : 2 lectures, 0 échec, 0 interrompue ; "), std::string::npos)
        << cave.sortie;
    EXPECT_EQ(cave.sortie.find(a), std::string::npos) << cave.sortie;
}

TEST_F(releves, plusieurs_pairs_verifier_nomme_celui_en_retard) {
    const std::int64_t maintenant =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto fichier =
        journal(export_de({{maintenant - 7200 - 7, {{7, "21.5\t-79\t" + a}, {14, "19.0\t-62\t" + b}}, ok},
                           {maintenant - 600, {{7, "21.0\t-78\t" + a}, {14, "Pair " + b + " : non entendu"}}, partiel}}))
            .string();
    const auto tous = releve({"--fichier", fichier, "--verifier", "3h"});
    EXPECT_EQ(tous.statut, 0) << tous.sortie;
    EXPECT_EQ(std::count(tous.sortie.begin(), tous.sortie.end(), '\n'), 1) << tous.sortie;
    const auto un = releve({"--fichier", fichier, "--verifier", "1h"});
    EXPECT_EQ(un.statut, 1);
    const std::string retard = "\nquento-releves : pair 001EC0D4E5F6 : aucune lecture depuis 2 h 0 min, la dernière le ";
    EXPECT_NE(un.sortie.find(retard), std::string::npos) << un.sortie;
    EXPECT_EQ(un.sortie.find(a), std::string::npos) << un.sortie;
}

TEST_F(releves, plusieurs_pairs_dans_l_image) {
    const fs::path image = dossier_ / "trois.svg";
    const auto r = releve({"--fichier", journal(export_de(trois_pairs_fixture)).string(), "--svg", image.string()});
    EXPECT_EQ(r.statut, 0) << r.erreurs;
    const std::string svg = lire(image);
    for (const std::string& pair : {a, b, c}) {
        EXPECT_NE(svg.find(pair), std::string::npos) << pair;
    }
}
