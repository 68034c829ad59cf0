// quento-centrale with its peers listed, on one simulated board: the command line, the
// configuration read before any device, the scan that connects only to a listed peer, several
// peers in one run, --ecouter. Every byte sent to the module is compared.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>

#include "tests/banc.h"
#include "board/board.h"
#include "central/boucle_pairs.h"
#include "central/boucle_tentatives.h"
#include "central/ecoute.h"
#include "central/lecture_pair.h"
#include "central/programme_centrale.h"
#include "central/temp.h"

namespace {

const std::string salon = "001EC0A1B2C3";
const std::string grenier = "D1E2F3A4B5C6";  // a random address
const std::string tele = "5C0A11223344";     // the neighbour's television
// The same text as the program's date but without its final newline, which is how it goes out to a
// peer.
const std::string date_envoyee = "Mon Sep  5 14:03:07 2016";

// The commands that open each attempt. They are sent once however many peers are listed, so the
// expected sequences below start with them and do not repeat them between peers.
const std::vector<std::string> reglages{"sb,4\r", "sf,1\r", "ss,00000000\r", "sr,92000000\r", "r,1\r"};

// The air around the central's module as its UART shows it: each advertiser's scan line after
// "f", and for a listed peer the link, "MLDP" and its payload after the connect command with
// its type.
class air_scripte final : public module_serie {
public:
    struct annonceur {
        std::string ligne;           // its scan line, without "\r\n"
        std::string connexion;       // the connect command it answers, empty for none
        std::string charge;          // what comes after "MLDP"
        // With false the module reports "Connected" and then stays silent, so the link is up and
        // has to be ended by the program.
        bool donnees = true;         // false: linked, but its data mode never opens
    };

    explicit air_scripte(carte_simulee& carte) : carte_(carte) { carte_.brancher_module(this); }
    ~air_scripte() override { carte_.brancher_module(nullptr); }

    // The order of adding is the order on the air. The same address may be added twice to be heard
    // twice in one scan.
    void ajouter(annonceur a) { annonceurs_.push_back(std::move(a)); }

    void recu(std::string_view octets) override {
        if (octets == "f\r") {
            ++scans_;
            repondre(millisecondes(1), "AOK\r\n");
            // Counted from the "f" of this scan: the first line comes at 30 ms, the second at 50
            // ms, the third at 70 ms. Each new scan repeats the same sequence.
            instant quand = millisecondes(30);
            for (const annonceur& a : annonceurs_) {
                repondre(quand, a.ligne + "\r\n");
                quand += millisecondes(20);
            }
        } else if (octets == "x\r") {
            repondre(millisecondes(1), "AOK\r\n");
        } else if (octets == "k\r\n") {
            // The answer depends on the link: ending one that exists gives "Connection End", while
            // a disconnect without a link gives "ERR".
            repondre(millisecondes(1), lie_ ? "AOK\r\nConnection End\r\n" : "ERR\r\n");
            lie_ = false;
        } else {
            for (const annonceur& a : annonceurs_) {
                // The whole command must match, type included: a peer with a random address called
                // with "E,0," gets no answer. Neighbours have no connect command and never answer
                // one.
                if (!a.connexion.empty() && octets == a.connexion) {
                    // The link counts as made as soon as the command arrives, before "Connected"
                    // is delivered 40 ms later.
                    lie_ = true;
                    repondre(millisecondes(1), "AOK\r\n");
                    repondre(millisecondes(40), "Connected\r\n");
                    if (a.donnees) {
                        repondre(millisecondes(60), "MLDP\r\n");
                        repondre(millisecondes(1070), a.charge);
                    }
                }
            }
        }
    }
    int scans() const { return scans_; }

private:
    void repondre(instant delai, std::string octets) { livrer_dans(carte_, delai, std::move(octets)); }
    carte_simulee& carte_;
    std::vector<annonceur> annonceurs_;
    int scans_ = 0;
    bool lie_ = false;
};

// Builds the scan line and the matching connect command from one address type, so the two cannot
// disagree: salon, false and "-4F" give "001EC0A1B2C3,0,-4F" and "E,0,001EC0A1B2C3\r".
air_scripte::annonceur pair_lisible(const std::string& adresse, bool aleatoire, const std::string& signal,
                                    const std::string& charge) {
    const std::string type = aleatoire ? "1" : "0";
    return {adresse + "," + type + "," + signal, "E," + type + "," + adresse + "\r", charge};
}

// Heard but not connectable. The tests compare everything sent, so a connect command to a
// neighbour would show up as an extra text.
air_scripte::annonceur voisin(const std::string& ligne) { return {ligne, "", ""}; }

// The list's order is the reading order: salon first, whatever order the two are heard in.
configuration_centrale deux_pairs() {
    configuration_centrale c;
    c.pairs = {{salon, "salon", 1}, {grenier, "grenier", 2}};
    return c;
}

// What a listed peer read costs on the port: its scan, its link, its end.
std::vector<std::string> lecture_de(const std::string& adresse, bool aleatoire) {
    // Every peer has a scan of its own, even when an earlier scan of the same run already heard
    // it. The date follows "deco" as a separate text, and "k" ends in "\r\n" where the other
    // commands end in "\r".
    return {"f\r", "x\r", std::string("E,") + (aleatoire ? "1," : "0,") + adresse + "\r", "deco", date_envoyee,
            "k\r\n"};
}

// Copies the first list and appends the others in argument order through a fold over the comma
// operator. A braced list cannot be deduced here, so callers spell out the vector type.
template <typename... Listes>
std::vector<std::string> suite(const std::vector<std::string>& premiere, const Listes&... autres) {
    std::vector<std::string> tout = premiere;
    (tout.insert(tout.end(), autres.begin(), autres.end()), ...);
    return tout;
}

class central_pairs_test : public banc {
protected:
    central_pairs_test() { carte.brancher_module(nullptr); }

    // A configuration file of its own, removed with the test.
    std::string fichier(const std::string& texte) {
        // mkstemp replaces the X characters in place, so this must be a writable array. It creates
        // the file under a name nobody else has, which keeps test processes running side by side
        // apart.
        char modele[] = "/tmp/quento-centrale-test-XXXXXX";
        const int fd = ::mkstemp(modele);
        EXPECT_GE(fd, 0);
        ::close(fd);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the program reads it.
        std::ofstream(modele) << texte;
        fichiers_.push_back(modele);
        return modele;
    }
    ~central_pairs_test() override {
        for (const std::string& f : fichiers_) {
            std::remove(f.c_str());
        }
    }

    std::vector<std::string> fichiers_;
};

// --- The command line ---

struct cas_refus {
    const char* nom;
    // Without the program's name: the first element is already the first argument.
    std::vector<std::string> arguments;
    // Only the part that differs; the test adds the program's name in front and the usage text
    // behind.
    std::string erreur;
};

void PrintTo(const cas_refus& c, std::ostream* os) { *os << c.nom; }

class refus_ligne_commande_test : public central_pairs_test, public testing::WithParamInterface<cas_refus> {};

const std::string utilisation =
    " ; utilisation : quento-centrale [--config FICHIER] [--ecouter DURÉE] [--aide] [--version]\n";

// The air is there and ready to answer, so the empty journal shows that the program stopped by
// itself, before any set-up, opening or byte.
TEST_P(refus_ligne_commande_test, sort_en_deux_sans_toucher_a_rien) {
    air_scripte air(carte);
    // Status 2 is for the command line alone: 1 means a device failed at start-up, 3 a
    // configuration that cannot be used, 4 that only part of the listed peers was read.
    EXPECT_EQ(programme_centrale(GetParam().arguments), 2);
    EXPECT_EQ(console.erreur(), "quento-centrale : " + GetParam().erreur + utilisation);
    EXPECT_EQ(console.sortie(), "");
    EXPECT_TRUE(carte.journal().empty());
}

// "--aider" shows that a longer word is not taken for "--aide". "--config a" and "--config=b"
// count as the same option given twice, and neither file has to exist because the refusal comes
// before any reading. The durations 0 and 11min lie just outside the accepted range of 1ms to
// 10min.
INSTANTIATE_TEST_SUITE_P(
    cas, refus_ligne_commande_test,
    testing::Values(
        cas_refus{"option_inconnue", {"--aider"}, "option inconnue « --aider »"},
        cas_refus{"option_courte", {"-h"}, "option inconnue « -h »"},
        cas_refus{"argument", {"maintenant"}, "argument en trop « maintenant »"},
        cas_refus{"config_sans_valeur", {"--config"}, "l'option « --config » demande une valeur"},
        cas_refus{"config_vide", {"--config="}, "l'option « --config » demande un fichier"},
        cas_refus{"config_deux_fois", {"--config", "a", "--config=b"}, "l'option « --config » est donnée deux fois"},
        cas_refus{"aide_avec_valeur", {"--aide=oui"}, "l'option « --aide » ne prend pas de valeur"},
        cas_refus{"ecouter_sans_valeur", {"--ecouter"}, "l'option « --ecouter » demande une valeur"},
        cas_refus{"ecouter_pas_une_duree", {"--ecouter", "longtemps"},
                  "« longtemps » n'est pas une durée d'écoute (de 1ms à 10min, par exemple 30s)"},
        cas_refus{"ecouter_nulle", {"--ecouter=0"},
                  "« 0 » n'est pas une durée d'écoute (de 1ms à 10min, par exemple 30s)"},
        cas_refus{"ecouter_trop_longue", {"--ecouter", "11min"},
                  "« 11min » n'est pas une durée d'écoute (de 1ms à 10min, par exemple 30s)"},
        cas_refus{"ecouter_deux_fois", {"--ecouter", "1s", "--ecouter", "2s"},
                  "l'option « --ecouter » est donnée deux fois"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(central_pairs_test, aide_help_et_version_ne_touchent_a_rien) {
    air_scripte air(carte);
    for (const char* option : {"--aide", "--help"}) {
        // A new capture for each option, so that the second spelling is not compared with the
        // output of both.
        console_capturee propre;
        EXPECT_EQ(programme_centrale({option}), 0);
        EXPECT_TRUE(propre.sortie().starts_with(
            "Utilisation : quento-centrale [--config FICHIER] [--ecouter DURÉE] [--aide] [--version]\n"));
        EXPECT_NE(propre.sortie().find("  4   une partie seulement des pairs listés a été lue\n"), std::string::npos);
        EXPECT_EQ(propre.erreur(), "");
    }
    {
        console_capturee propre;
        EXPECT_EQ(programme_centrale({"--version"}), 0);
        EXPECT_EQ(propre.sortie(), std::string("quento-centrale ") + QUENTO_VERSION + "\n");
    }
    EXPECT_TRUE(carte.journal().empty());
}

// --- The configuration, read before any device ---

TEST_F(central_pairs_test, une_configuration_fausse_sort_en_trois_sans_rien_ouvrir) {
    air_scripte air(carte);
    // The first line is valid and the second has ten digits instead of twelve. One bad line
    // refuses the whole file: the valid peer is not read either.
    const std::string chemin = fichier("pair = 001EC0A1B2C3 salon\npair = 001EC0A1B2\n");
    EXPECT_EQ(programme_centrale({"--config", chemin}), 3);
    // The message gives the path, the line number counted from 1 and the text as written, so the
    // user can find the line.
    EXPECT_EQ(console.erreur(), "quento-centrale : " + chemin +
                                    ", ligne 2 : « 001EC0A1B2 » n'est pas une adresse : 12 chiffres "
                                    "hexadécimaux, avec ou sans « : » (001EC0A1B2C3 ou 00:1E:C0:A1:B2:C3)\n");
    EXPECT_EQ(console.sortie(), "");
    EXPECT_TRUE(carte.journal().empty());
}

TEST_F(central_pairs_test, une_configuration_absente_sort_en_trois_sans_rien_ouvrir) {
    air_scripte air(carte);
    EXPECT_EQ(programme_centrale({"--config=/nulle/part/centrale.conf"}), 3);
    EXPECT_EQ(console.erreur(),
              "quento-centrale : /nulle/part/centrale.conf : fichier ou dossier introuvable\n");
    EXPECT_TRUE(carte.journal().empty());
}

TEST_F(central_pairs_test, sans_pair_liste_la_course_est_celle_d_aujourd_hui) {
    // The run of a configuration that lists nobody against the run without option, journal
    // and console, line for line.
    std::vector<std::string> journaux[2];
    std::string sorties[2];
    const std::string chemin = fichier("# aucun pair\n");
    for (int essai = 0; essai < 2; ++essai) {
        // Each run gets its own board and console, separate from the fixture's, so both start at
        // the same instant with an empty journal.
        banc_carte autre;
        air_scripte air(autre.carte);
        air.ajouter(pair_lisible(salon, false, "-4F", "21.500000"));
        const int statut = essai == 0 ? programme_centrale({}) : programme_centrale({"--config", chemin});
        EXPECT_EQ(statut, 0);
        for (const auto& e : autre.carte.journal()) {
            // The description with its time, unlike the one used in the start-up tests of the
            // central: a run with the same entries at other instants would fail.
            journaux[essai].push_back(decrire(e));
        }
        // The separator keeps the two streams apart, so text that moved from standard output to
        // the error stream could not compare equal.
        sorties[essai] = autre.console.sortie() + "|" + autre.console.erreur();
    }
    // Checked against a fixed text as well, because two runs failing in the same way would also be
    // equal to each other.
    EXPECT_EQ(sorties[0], "21.5\t-79\t" + salon + "\n|");
    EXPECT_EQ(journaux[1], journaux[0]);
    EXPECT_EQ(sorties[1], sorties[0]);
}

// --- Listed peers ---

TEST_F(central_pairs_test, le_fichier_de_la_ligne_de_commande_fait_lire_ses_pairs) {
    air_scripte air(carte);
    air.ajouter(voisin(tele + ",0,-28"));
    air.ajouter(pair_lisible(grenier, true, "-50", "19.250000"));
    air.ajouter(pair_lisible(salon, false, "-4F", "21.500000"));
    // The file names grenier before salon, in lower case, once with colons and once without, and
    // the second without a name. All forms must lead to the upper-case address of the scan line
    // and of the connect command.
    const std::string chemin = fichier("# la maison\npair = d1:e2:f3:a4:b5:c6 grenier\npair = 001ec0a1b2c3\n");
    EXPECT_EQ(programme_centrale({"--config", chemin}), 0);
    // The payload is cut after four characters and not rounded, so "19.250000" shows as 19.2. The
    // signal -50 is hexadecimal: 5 × 16 = 80.
    EXPECT_EQ(console.sortie(), "19.2\t-80\t" + grenier + "\n21.5\t-79\t" + salon + "\n");
    EXPECT_EQ(console.erreur(), "");
    EXPECT_EQ(textes_envoyes(), suite(reglages, lecture_de(grenier, true), lecture_de(salon, false)));
}

TEST_F(central_pairs_test, ecouter_avec_le_fichier_marque_ses_pairs) {
    air_scripte air(carte);
    air.ajouter(pair_lisible(salon, false, "-4F", ""));
    air.ajouter(voisin(tele + ",0,-28"));
    const std::string chemin = fichier("pair = 00:1E:C0:A1:B2:C3\n");
    EXPECT_EQ(programme_centrale({"--ecouter=1s", "--config=" + chemin}), 0);
    // Address, type, signal and announced name, with "-" for none. A listed peer gets one more
    // column, here without a name because the file gives none. -28 in hexadecimal is -40.
    EXPECT_EQ(console.sortie(), salon + "\tpublic\t-79\t-\tlisté\n" + tele + "\tpublic\t-40\t-\n");
    // Listening starts the scan and stops it; a listed peer is marked but not connected to.
    EXPECT_EQ(textes_envoyes(), suite(reglages, std::vector<std::string>{"f\r", "x\r"}));
}

TEST_F(central_pairs_test, deux_pairs_parmi_les_voisins_chacun_sa_ligne_dans_l_ordre_de_la_liste) {
    air_scripte air(carte);
    air.ajouter(voisin(tele + ",0,-28"));
    air.ajouter(pair_lisible(grenier, true, "-50", "19.250000"));
    // This line has a name between the type and the signal, so the signal is not in the same field
    // as on the other lines.
    air.ajouter(voisin("A1B2C3D4E5F6,1,Bravia,-33"));
    air.ajouter(pair_lisible(salon, false, "-4F", "21.500000"));
    EXPECT_EQ(boucle_pairs(deux_pairs()), std::optional<int>(0));
    // grenier is heard first, yet salon comes first because the output follows the list.
    EXPECT_EQ(console.sortie(), "21.5\t-79\t" + salon + "\n19.2\t-80\t" + grenier + "\n");
    EXPECT_EQ(console.erreur(), "");
    EXPECT_EQ(textes_envoyes(), suite(reglages, lecture_de(salon, false), lecture_de(grenier, true)));
    EXPECT_EQ(carte.descripteurs_ouverts(), 0u);
    // One set-up of the clock chip: seven registers.
    EXPECT_EQ(ecritures(adresse_horloge).size(), 7u);
}

TEST_F(central_pairs_test, les_octets_d_un_pair_lu_a_leurs_instants) {
    air_scripte air(carte);
    air.ajouter(voisin(tele + ",0,-28"));
    air.ajouter(pair_lisible(salon, false, "-4F", "21.500000"));
    configuration_centrale un;
    un.pairs = {{salon, "", 1}};
    EXPECT_EQ(boucle_pairs(un), std::optional<int>(0));
    // "f" at 3.6 s; the television's line at 30 ms, the peer's at 50 ms and some 2 ms of bytes.
    const std::vector<envoi_date> envoyes = envois();
    // Five set-up commands and six texts for the peer. It is asserted because the lines below
    // index up to 10.
    ASSERT_EQ(envoyes.size(), 11u);
    EXPECT_EQ(envoyes[5], (envoi_date{millisecondes(3600), "f\r"}));
    EXPECT_EQ(envoyes[6].texte, "x\r");
    // The scan stops as soon as the peer's line is complete, without waiting out the window. The
    // line starts 50 ms after "f", and its 20 bytes at 115200 bauds, ten bits each, take about 1.7
    // ms.
    EXPECT_GE(envoyes[6].quand, millisecondes(3650));
    EXPECT_LT(envoyes[6].quand, millisecondes(3660));
    const instant connexion = envoyes[6].quand + millisecondes(100);
    EXPECT_EQ(envoyes[7], (envoi_date{connexion, "E,0," + salon + "\r"}));
    // "MLDP" 60 ms on, the payload 1070 ms on: six bytes, then 2 s before the marker.
    EXPECT_EQ(envoyes[8].texte, "deco");
    // A lower bound only, since the payload's own bytes also take time to arrive before the 2 s
    // begin.
    EXPECT_GE(envoyes[8].quand, connexion + millisecondes(1070 + 2000));
    EXPECT_EQ(envoyes[9], (envoi_date{envoyes[8].quand, date_envoyee}));
    // The date leaves at the same instant as "deco", then the peer has 1.5 s before the link is
    // ended.
    EXPECT_EQ(envoyes[10], (envoi_date{envoyes[8].quand + millisecondes(1500), "k\r\n"}));
}

TEST_F(central_pairs_test, un_pair_jamais_entendu_a_sa_ligne_et_la_course_sort_en_quatre) {
    air_scripte air(carte);
    air.ajouter(voisin(tele + ",0,-28"));
    air.ajouter(pair_lisible(salon, false, "-4F", "21.500000"));
    // One peer out of two was read, so the run ends with 4 and is not started again; the line
    // already printed for salon stays valid.
    EXPECT_EQ(boucle_pairs(deux_pairs()), std::optional<int>(4));
    EXPECT_EQ(console.sortie(), "21.5\t-79\t" + salon + "\n");
    EXPECT_EQ(console.erreur(), "Pair " + grenier + " (grenier) : non entendu\n");
    const std::vector<std::string> balayage{"f\r", "x\r"};
    // Each try for a peer that is not heard is a scan started and stopped, with no connect
    // command. The module is not set up again between tries.
    EXPECT_EQ(textes_envoyes(), suite(reglages, lecture_de(salon, false), balayage, balayage, balayage));
    // One scan is enough for salon; grenier uses up all its tries.
    EXPECT_EQ(air.scans(), 1 + static_cast<int>(tentatives_par_pair));
}

TEST_F(central_pairs_test, un_pair_sans_donnees_est_deconnecte_et_la_course_continue) {
    air_scripte air(carte);
    air_scripte::annonceur muet = pair_lisible(salon, false, "-4F", "");
    // The connect command is still answered with "Connected", so this peer fails after the link is
    // made and not at the scan.
    muet.donnees = false;
    air.ajouter(muet);
    air.ajouter(pair_lisible(grenier, true, "-50", "19.250000"));
    EXPECT_EQ(boucle_pairs(deux_pairs()), std::optional<int>(4));
    EXPECT_EQ(console.erreur(), "Pair " + salon + " (salon) : connecté, mais aucune donnée reçue\n");
    EXPECT_EQ(console.sortie(), "19.2\t-80\t" + grenier + "\n");
    // Neither "deco" nor the date goes to a peer whose data mode did not open, but "k" must: the
    // link exists, and the next scan starts only after it has been ended.
    const std::vector<std::string> essai_muet{"f\r", "x\r", "E,0," + salon + "\r", "k\r\n"};
    EXPECT_EQ(textes_envoyes(), suite(reglages, essai_muet, essai_muet, essai_muet, lecture_de(grenier, true)));
}

TEST_F(central_pairs_test, aucun_pair_lu_recommence_toute_la_tentative) {
    air_scripte air(carte);
    air.ajouter(voisin(tele + ",0,-28"));
    // When no listed peer is read the whole attempt fails and begins again. The limit of two
    // attempts makes the loop return without a status.
    EXPECT_EQ(boucle_pairs(deux_pairs(), 2), std::nullopt);
    const std::string tentative = "Pair " + salon + " (salon) : non entendu\nPair " + grenier +
                                  " (grenier) : non entendu\nProblèmes de connexion\n";
    // The reason for each peer comes first, in list order, then the general message once per
    // attempt.
    EXPECT_EQ(console.erreur(), tentative + tentative);
    EXPECT_EQ(console.sortie(), "");
    EXPECT_EQ(ecritures(adresse_horloge).size(), 14u);  // the clock chip set at each attempt
    EXPECT_EQ(carte.descripteurs_ouverts(), 0u);
}

TEST_F(central_pairs_test, un_pair_qui_ne_repond_pas_coute_au_plus_sa_borne) {
    air_scripte air(carte);  // silent air: every read waits its whole time-out
    configuration_centrale un;
    un.pairs = {{salon, "", 1}};
    EXPECT_EQ(boucle_pairs(un, 1), std::nullopt);
    // On the simulated clock, 3600 ms is when the first "f" leaves. The allowance on top of the
    // peer's limit leaves room for a read time-out of 10 s already running when the limit is
    // reached.
    EXPECT_LE(carte.maintenant(), millisecondes(3600 + duree_max_pair_ms) + secondes(11) + millisecondes(200));
}

// --- Only whole lines make a connection ---

struct cas_ligne_abimee {
    const char* nom;
    std::vector<std::pair<instant, std::string>> octets;  // after "f", at these delays
};

void PrintTo(const cas_ligne_abimee& c, std::ostream* os) { *os << c.nom; }

class ligne_abimee_test : public central_pairs_test, public testing::WithParamInterface<cas_ligne_abimee> {};

// A module that answers "f" with these bytes only.
class octets_de_scan final : public module_serie {
public:
    octets_de_scan(carte_simulee& carte, std::vector<std::pair<instant, std::string>> octets)
        : carte_(carte), octets_(std::move(octets)) {
        carte_.brancher_module(this);
    }
    ~octets_de_scan() override { carte_.brancher_module(nullptr); }
    // Answers nothing but "f", not even "AOK", so the bytes of the case are the only ones the
    // program can read. The delays count from each "f".
    void recu(std::string_view texte) override {
        if (texte == "f\r") {
            for (const auto& [delai, octets] : octets_) {
                livrer_dans(carte_, delai, octets);
            }
        }
    }

private:
    carte_simulee& carte_;
    std::vector<std::pair<instant, std::string>> octets_;
};

TEST_P(ligne_abimee_test, ne_connecte_jamais) {
    octets_de_scan module_abime(carte, GetParam().octets);
    configuration_centrale un;
    un.pairs = {{salon, "", 1}};
    // Dividing one duration by another gives a plain number, here a scan window of 30000 ms, with
    // a single attempt.
    EXPECT_EQ(boucle_pairs(un, 1, secondes(30) / millisecondes(1)), std::nullopt);
    for (const std::string& texte : textes_envoyes()) {
        // The missing status alone would not be enough: a connection tried and failed gives the
        // same result, so the texts sent are searched for any connect command.
        EXPECT_FALSE(texte.starts_with("E,")) << litteral(texte);
    }
}

// The 12 s silence outlasts the 10 s read time-out, and 31 s falls after the 30 s window. The
// filler 'A' is itself a hexadecimal digit, so the too-long line could pass for an address if only
// its end were looked at. The literal after \xFF is split because the escape would otherwise take
// in the 3 that follows.
INSTANTIATE_TEST_SUITE_P(
    cas, ligne_abimee_test,
    testing::Values(
        // The line's start, a silence past the read time-out, then its end.
        cas_ligne_abimee{"coupee_par_un_delai", {{millisecondes(30), "001EC0"}, {secondes(12), "A1B2C3,0,-4F\r\n"}}},
        // Another advertiser's line without its end, glued to the peer's address.
        cas_ligne_abimee{"collee_a_une_autre", {{millisecondes(30), "5C0A11223344,0,-28001EC0A1B2C3,0,-4F\r\n"}}},
        // A line past the longest the module prints, ending like the peer's.
        cas_ligne_abimee{"trop_longue",
                         {{millisecondes(30), std::string(ligne_scan::longueur_max, 'A') + salon + ",0,-4F\r\n"}}},
        cas_ligne_abimee{"adresse_coupee", {{millisecondes(30), "001EC0A1B2C,0,-4F\r\n"}}},
        cas_ligne_abimee{"octet_perdu_remplace", {{millisecondes(30), "001EC0A1B2\xFF" "3,0,-4F\r\n"}}},
        // The peer's line only after the window.
        cas_ligne_abimee{"apres_la_fenetre", {{secondes(31), salon + ",0,-4F\r\n"}}}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- --ecouter ---

TEST_F(central_pairs_test, ecouter_liste_chaque_annonceur_une_fois_et_dit_lesquels_sont_listes) {
    air_scripte air(carte);
    air.ajouter(voisin(tele + ",0,-28"));
    air.ajouter(voisin("A1B2C3D4E5F6,1,Bravia,-33"));
    air.ajouter(pair_lisible(salon, false, "-4F", ""));
    air.ajouter(voisin(tele + ",0,-2A"));  // heard again: its last signal
    // Declared outside the call because the listening mode takes a pointer to it, which must stay
    // valid until it returns.
    const configuration_centrale configuration = deux_pairs();
    EXPECT_EQ(ecouter(2000, &configuration), 0);
    // The television keeps the place of its first line but shows its last signal: -2A is -(2 × 16
    // + 10) = -42, not the -40 heard first. A listed peer with a name has it after "listé".
    EXPECT_EQ(console.sortie(), tele + "\tpublic\t-42\t-\nA1B2C3D4E5F6\taléatoire\t-51\tBravia\n" + salon +
                                    "\tpublic\t-79\t-\tlisté : salon\n");
    EXPECT_EQ(console.erreur(), "");
    EXPECT_EQ(textes_envoyes(), suite(reglages, std::vector<std::string>{"f\r", "x\r"}));
    EXPECT_TRUE(carte.entrees(genre_entree::ecriture_registre).empty());  // the clock chip left alone
    // The window, and the read time-out that was running when it ended: the air fell silent.
    const auto duree = envois().at(6).quand - envois().at(5).quand;
    EXPECT_GE(duree, millisecondes(2000));
    // The window is not cut short in the middle of a read, so up to one time-out of 10 s comes on
    // top, then the 100 ms around the "x" command.
    EXPECT_LE(duree, millisecondes(2000) + secondes(10) + millisecondes(100));
}

TEST_F(central_pairs_test, ecouter_dit_quand_il_n_a_rien_entendu) {
    air_scripte air(carte);
    // Hearing nobody is a normal result with status 0. The notice goes to the error stream, so a
    // program reading standard output gets an empty list.
    EXPECT_EQ(programme_centrale({"--ecouter", "500ms"}), 0);
    EXPECT_EQ(console.sortie(), "");
    EXPECT_EQ(console.erreur(), "quento-centrale : aucun module entendu\n");
    EXPECT_EQ(textes_envoyes(), suite(reglages, std::vector<std::string>{"f\r", "x\r"}));
}

TEST_F(central_pairs_test, ecouter_refuse_le_port_tenu_par_un_service) {
    air_scripte air(carte);
    carte.echec_port_serie(EBUSY);
    EXPECT_EQ(programme_centrale({"--ecouter", "10s"}), 1);
    // A busy port has its own message naming the services that may hold it; other errors of the
    // opening give the path and the system's reason.
    EXPECT_EQ(console.erreur(),
              "quento-centrale : le port /dev/ttyAMA0 est pris par un autre programme (quento-centrale.service "
              "ou quento-peripherique.service en cours ?) : réessayez quand il a fini\n");
    EXPECT_TRUE(carte.entrees(genre_entree::envoi).empty());
}

TEST_F(central_pairs_test, ecouter_dit_l_erreur_des_lignes_gpio) {
    air_scripte air(carte);
    carte.echec_wiringpi(EACCES);
    EXPECT_EQ(programme_centrale({"--ecouter", "10s"}), 1);
    EXPECT_EQ(console.erreur(), "quento-centrale : lignes GPIO inaccessibles : permission refusée\n");
    // The GPIO set-up comes first, and its failure stops the listening before the port is opened.
    EXPECT_TRUE(carte.entrees(genre_entree::ouverture_serie).empty());
}

TEST_F(central_pairs_test, ecouter_dit_l_erreur_d_un_port_absent) {
    air_scripte air(carte);
    carte.echec_port_serie(ENOENT);
    EXPECT_EQ(programme_centrale({"--ecouter", "10s"}), 1);
    EXPECT_EQ(console.erreur(),
              "quento-centrale : impossible d'ouvrir le port /dev/ttyAMA0 : fichier ou dossier introuvable\n");
}

}  // namespace

namespace {

// Four peers in one run cost no more than four runs of one peer each, less the set-up they
// share: the module is set up once, and nothing waits between two peers. The same air for every
// run: the television and the four peers.
TEST(central_pairs_duree, quatre_pairs_coutent_quatre_fois_un_sans_la_mise_en_route_partagee) {
    const std::vector<std::string> adresses = {salon, grenier, "001EC0D4E5F6", "001EC0778899"};
    // Each call runs on a new board whose clock starts at zero, so the time returned is the length
    // of the whole run. Every address is announced in every run, listed or not, so that only the
    // list differs.
    auto duree = [&](const std::vector<std::string>& listes) {
        banc_carte banc;
        air_scripte air(banc.carte);
        air.ajouter(voisin(tele + ",0,-28"));
        for (const std::string& a : adresses) {
            air.ajouter(pair_lisible(a, false, "-4F", "21.500000"));
        }
        configuration_centrale configuration;
        for (const std::string& a : listes) {
            configuration.pairs.push_back({a, "", configuration.pairs.size() + 1});
        }
        // An EXPECT and not an ASSERT: the latter returns without a value, which a lambda that
        // returns a duration cannot do.
        EXPECT_EQ(boucle_pairs(configuration), std::optional<int>(0));
        return banc.carte.maintenant();
    };
    // The module's set-up, up to the end of its reboot: each scan then starts with its own flush.
    const instant mise_en_route = millisecondes(3500);
    // The set-up is counted once, then each single run adds its time without it. Four runs of 8 s
    // would allow 3.5 + 4 × 4.5 = 21.5 s.
    instant seuls = mise_en_route;
    for (const std::string& a : adresses) {
        const instant un = duree({a});
        // Keeps the comparison meaningful: if single runs were slowed by a time-out or a second
        // try, their sum would be large enough to hide a wait between two peers.
        EXPECT_LT(un, secondes(9));
        seuls += un - mise_en_route;
    }
    EXPECT_LE(duree(adresses), seuls);
}

}  // namespace
