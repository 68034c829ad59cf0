// The central program end to end on one simulated board: start-up failures, a completed run, the
// retry after a connection problem, and the result line.
#include <cerrno>

#include "tests/banc.h"
#include "board/board.h"
#include "central/boucle_tentatives.h"
#include "central/ligne_resultat.h"
#include "central/temp.h"

namespace {

// Twelve characters long, so in a report that starts with it the connection flag stands at
// position 12 and the signal text begins at position 13.
const std::string adresse = "001EC0A1B2C3";

// A module that answers like a healthy peer nearby, from its `premier_scan_repondu`-th scan on
// (the scans before it find nobody).
class pair_scripte final : public module_serie {
public:
    // Plugs itself into the board, which must outlive it: a test declares the peer as a local
    // variable, so it goes before the fixture's board, and the destructor unplugs it first.
    pair_scripte(carte_simulee& carte, int premier_scan_repondu = 1)
        : carte_(carte), premier_(premier_scan_repondu) {
        carte_.brancher_module(this);
    }
    ~pair_scripte() override { carte_.brancher_module(nullptr); }

    // Compares whole commands, carriage return included. The set-up commands and the "deco" marker
    // match no branch and get no answer, so only their sending shows in the journal.
    void recu(std::string_view octets) override {
        if (octets == "f\r") {
            repondre(millisecondes(1), "AOK\r\n");
            // The count goes up before the comparison, so the current scan is included: with 3,
            // scans one and two get only "AOK" and the third also gets the address line.
            if (++scans_ >= premier_) {
                // "AOK\r\n" and the 18 characters up to "-4F" make exactly the 23 bytes of a scan
                // reply; a longer or shorter line here would shift what the program cuts out of
                // it.
                repondre(millisecondes(30), adresse + ",0,-4F\r\n");
            }
        } else if (octets == "x\r") {
            repondre(millisecondes(1), "AOK\r\n");
        } else if (octets == "E,0," + adresse + "\r") {
            repondre(millisecondes(1), "AOK\r\n");
            repondre(millisecondes(40), "Connected\r\n");
            repondre(millisecondes(60), "MLDP\r\n");
            // The payload comes without a line end. The program shows only its first four
            // characters, hence "21.5" in the result lines below.
            repondre(millisecondes(1070), "21.500000");
        }
    }
    int scans() const { return scans_; }

private:
    void repondre(instant delai, std::string octets) { livrer_dans(carte_, delai, std::move(octets)); }
    carte_simulee& carte_;
    int premier_;
    int scans_ = 0;
};

class central_test : public banc {
protected:
    central_test() { carte.brancher_module(nullptr); }  // each test wires the module it needs
};

// --- Start-up failures ---

struct cas_echec {
    // Also becomes the suffix of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* nom;
    // A plain function pointer: the lambdas of the table convert to it only because they capture
    // nothing.
    void (*panne)(carte_simulee&);
    // Compared to the byte: the I2C message ends in a newline, the wiringPi and serial port
    // messages do not.
    std::string erreur;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// its reports instead of the raw bytes of the structure.
void PrintTo(const cas_echec& c, std::ostream* os) { *os << c.nom; }

class echec_demarrage_test : public central_test, public testing::WithParamInterface<cas_echec> {};

// A start-up failure ends the loop at once with status 1, even though no limit on attempts is
// given; only a connection problem leads to a new attempt.
TEST_P(echec_demarrage_test, ecrit_son_message_et_sort_en_un) {
    GetParam().panne(carte);
    EXPECT_EQ(boucle_tentatives(), std::optional<int>(1));
    EXPECT_EQ(console.erreur(), GetParam().erreur);
    EXPECT_EQ(console.sortie(), "");
    EXPECT_TRUE(carte.entrees(genre_entree::envoi).empty());
    EXPECT_TRUE(carte.entrees(genre_entree::ecriture_registre).empty());
    // In the serial port cases both I2C devices are already open when the failure comes, so zero
    // here shows that they were closed again on the way out.
    EXPECT_EQ(carte.descripteurs_ouverts(), 0u);
}

// Seven cases, each run by both parameterised tests of this suite. 0x68 is the clock chip and 0x48
// the sensor. The system's error texts are those of strerror for the errno value given to the
// board.
INSTANTIATE_TEST_SUITE_P(
    cas, echec_demarrage_test,
    testing::Values(
        cas_echec{"horloge", [](carte_simulee& c) { c.echec_ouverture_i2c(0x68, ENOENT); },
                  "Impossible de démarer l'I2C\n"},
        cas_echec{"capteur", [](carte_simulee& c) { c.echec_ouverture_i2c(0x48, EBUSY); },
                  "Impossible de démarer l'I2C\n"},
        cas_echec{"les_deux_i2c",
                  [](carte_simulee& c) {
                      // With both devices failing the message is still expected once, because the
                      // clock's failure ends the start-up before the sensor is tried.
                      c.echec_ouverture_i2c(0x68, ENOENT);
                      c.echec_ouverture_i2c(0x48, ENOENT);
                  },
                  "Impossible de démarer l'I2C\n"},
        cas_echec{"wiringpi", [](carte_simulee& c) { c.echec_wiringpi(EACCES); },
                  "Impossible de démarrer wirinPi. Erreur : Permission denied"},
        cas_echec{"port_absent", [](carte_simulee& c) { c.echec_port_serie(ENOENT); },
                  "Impossible d'ouvrir le port /dev/ttyAMA0. Erreur : No such file or directory"},
        cas_echec{"port_interdit", [](carte_simulee& c) { c.echec_port_serie(EACCES); },
                  "Impossible d'ouvrir le port /dev/ttyAMA0. Erreur : Permission denied"},
        cas_echec{"port_occupe", [](carte_simulee& c) { c.echec_port_serie(EBUSY); },
                  "Impossible d'ouvrir le port /dev/ttyAMA0. Erreur : Device or resource busy"}),
    [](const auto& info) { return std::string(info.param.nom); });

// A stream whose every write sets errno, as a write to a full disk or a closed pipe does.
class flux_qui_change_errno : public std::stringbuf {
protected:
    // Blocks of characters come through here and single characters without room in the buffer
    // through overflow. Both must set errno, or a message written the other way would leave it
    // unchanged. The text itself is still stored for the comparison.
    std::streamsize xsputn(const char* octets, std::streamsize nombre) override {
        errno = ENOSPC;
        return std::stringbuf::xsputn(octets, nombre);
    }
    int_type overflow(int_type octet) override {
        errno = ENOSPC;
        return std::stringbuf::overflow(octet);
    }
};

// The program has to keep the errno of the failed call before it writes the first piece of its
// message. Read later, the absent port would be reported with the text of ENOSPC instead of "No
// such file or directory".
TEST_P(echec_demarrage_test, le_message_dit_l_erreur_de_l_appel_meme_si_l_ecriture_change_errno) {
    GetParam().panne(carte);
    flux_qui_change_errno erreurs;
    std::streambuf* avant = std::cerr.rdbuf(&erreurs);
    const std::optional<int> statut = boucle_tentatives();
    // The former buffer goes back before anything is checked, and before `erreurs` is destroyed:
    // std::cerr would otherwise keep a pointer to a dead object. That is why the status waits in a
    // variable.
    std::cerr.rdbuf(avant);
    EXPECT_EQ(statut, std::optional<int>(1));
    EXPECT_EQ(erreurs.str(), GetParam().erreur);
}

TEST_F(central_test, quand_l_horloge_ne_s_ouvre_pas_le_capteur_n_est_pas_essaye) {
    carte.echec_ouverture_i2c(0x68, ENOENT);
    boucle_tentatives();
    const auto ouvertures = carte.entrees(genre_entree::ouverture_i2c);
    // A failed opening is journalled too, so the single entry is the clock's. The size is asserted
    // because the next line indexes the vector.
    ASSERT_EQ(ouvertures.size(), 1u);
    EXPECT_EQ(ouvertures[0].numero, 0x68);
    EXPECT_TRUE(carte.entrees(genre_entree::ouverture_serie).empty());
}

TEST_F(central_test, le_second_wiringpisetup_est_celui_qui_compte) {
    carte.echec_wiringpi(EACCES);
    boucle_tentatives();
    const auto setups = carte.entrees(genre_entree::setup);
    ASSERT_EQ(setups.size(), 2u);
    // the first one's failure is not examined: the lines and both I2C devices come before the check
    EXPECT_EQ(carte.entrees(genre_entree::mode_broche).size(), 3u);
    EXPECT_EQ(carte.entrees(genre_entree::ouverture_i2c).size(), 2u);
    // The serial port comes after the check of the second set-up, so a wiringPi failure must leave
    // it unopened.
    EXPECT_TRUE(carte.entrees(genre_entree::ouverture_serie).empty());
}

// --- A completed run ---

TEST_F(central_test, un_echange_complet_imprime_la_ligne_de_resultat_et_sort_en_zero) {
    pair_scripte pair(carte);
    EXPECT_EQ(boucle_tentatives(), std::optional<int>(0));
    // The signal "-4F" is hexadecimal: 4 × 16 + 15 = 79, shown as -79. The payload "21.500000" is
    // cut to "21.5".
    EXPECT_EQ(console.sortie(), "21.5\t-79\t" + adresse + "\n");
    EXPECT_EQ(console.erreur(), "");
    // The date text is a global that the attempt fills in. It has the form of ctime, with the day
    // padded to two places and a newline at the end.
    EXPECT_EQ(temp, "Mon Sep  5 14:03:07 2016\n");
    EXPECT_EQ(carte.descripteurs_ouverts(), 0u);
    EXPECT_FALSE(carte.port_ouvert());
}

// Commands leave 100 ms apart, except that the reboot "r,1" is followed by 3 s more: 500 + 3000 +
// 100 gives the scan at 3600 ms. An added pause or a read that waits would move every later
// instant.
TEST_F(central_test, un_echange_complet_envoie_ces_octets_a_ces_instants) {
    pair_scripte pair(carte);
    boucle_tentatives();
    EXPECT_EQ(envois(), (std::vector<envoi_date>{
                            {millisecondes(100), "sb,4\r"},
                            {millisecondes(200), "sf,1\r"},
                            {millisecondes(300), "ss,00000000\r"},
                            {millisecondes(400), "sr,92000000\r"},
                            {millisecondes(500), "r,1\r"},
                            {millisecondes(3600), "f\r"},
                            {millisecondes(3700), "x\r"},
                            {millisecondes(3800), "E,0," + adresse + "\r"},
                            // "MLDP" and the payload's first bytes are there 1070 ms later
                            {millisecondes(3800 + 1070 + 2000), "deco"},
                        }));
    // 3800 + 1070 + 2000 = 6870 ms: the port closes at the very instant "deco" is sent, with no
    // pause in between. If no closing were journalled, at() would throw rather than read past the
    // end.
    EXPECT_EQ(carte.entrees(genre_entree::fermeture_serie).at(0).quand, millisecondes(6870));
}

TEST_F(central_test, le_demarrage_suit_son_ordre_avant_le_premier_octet) {
    pair_scripte pair(carte);
    boucle_tentatives();
    std::vector<std::string> ordre;
    for (const auto& e : carte.journal()) {
        // Only the entries before the first byte sent are wanted; the commands and their times are
        // checked in the test above.
        if (e.genre == genre_entree::envoi) {
            break;
        }
        ordre.push_back(decrire_sans_heure(e));
    }
    // The registers hold the date in BCD, two decimal digits per byte: seconds 07, minutes 03,
    // hours 14, weekday 1 for Monday, day 05, month 09, year 16. Descriptors are numbered 3, 4 and
    // 5 in order of opening. The lines become outputs early but get their levels only once the
    // port is open, and the flush comes before the pause so that old input is gone.
    EXPECT_EQ(ordre, (std::vector<std::string>{
                         "setup             -> 0",
                         "mode              broche 0 mode 1",
                         "mode              broche 3 mode 1",
                         "mode              broche 2 mode 1",
                         "ouverture i2c     0x68 -> 3",
                         "ouverture i2c     0x48 -> 4",
                         "setup             -> 0",
                         "ouverture serie   /dev/ttyAMA0 115200 bauds -> 5",
                         "niveau            broche 0 niveau 1",
                         "niveau            broche 3 niveau 1",
                         "niveau            broche 2 niveau 0",
                         "ecriture registre [3] 0x68 reg 0 <- 0x07",
                         "ecriture registre [3] 0x68 reg 1 <- 0x03",
                         "ecriture registre [3] 0x68 reg 2 <- 0x14",
                         "ecriture registre [3] 0x68 reg 3 <- 0x01",
                         "ecriture registre [3] 0x68 reg 4 <- 0x05",
                         "ecriture registre [3] 0x68 reg 5 <- 0x09",
                         "ecriture registre [3] 0x68 reg 6 <- 0x16",
                         "vidage            [5] 0 octets perdus",
                         "pause             100 ms",
                     }));
}

TEST_F(central_test, l_heure_du_systeme_suit_le_fuseau_horaire) {
    // In a POSIX rule the sign is reversed: CET-1 is one hour ahead of UTC. Summer time runs from
    // the last Sunday of March to the last Sunday of October, so on 5 September 14:03 UTC is
    // 16:03.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    pair_scripte pair(carte);
    boucle_tentatives();
    // The zone belongs to the whole process, so UTC is put back before the checks; the other tests
    // expect UTC dates. tzset makes the C library read the variable again.
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(temp, "Mon Sep  5 16:03:07 2016\n");
    // Register 2 holds the hours in BCD: the chip receives local time, 16, and not the 14 of UTC.
    EXPECT_EQ(horloge->contenu()[2], 0x16);
}

// A 32-bit board counts time in 64 bits too: past January 2038 the date and the clock chip stay
// right instead of going back to 1901.
TEST_F(central_test, apres_janvier_2038_la_date_et_l_horloge_restent_justes) {
    // Larger than 2147483647, the last second a signed 32-bit count can hold.
    carte.regler_heure_depart(2208988800);  // Sun Jan  1 00:00:00 2040 UTC
    pair_scripte pair(carte);
    boucle_tentatives();
    EXPECT_EQ(temp, "Sun Jan  1 00:00:00 2040\n");
    // The chip keeps two digits of the year, in BCD: 2040 leaves 0x40 just as 2016 leaves 0x16.
    EXPECT_EQ(horloge->contenu()[6], 0x40);
}

// --- Connection problems ---

TEST_F(central_test, chaque_probleme_de_connexion_recommence_toute_la_tentative) {
    pair_scripte pair(carte, 3);  // the third scan finds the peer
    EXPECT_EQ(boucle_tentatives(), std::optional<int>(0));
    EXPECT_EQ(console.erreur(), "Problèmes de connexion\nProblèmes de connexion\n");
    EXPECT_EQ(console.sortie(), "21.5\t-79\t" + adresse + "\n");
    EXPECT_EQ(pair.scans(), 3);

    // Each attempt sets the module up again and writes the date of its own start into the chip.
    std::size_t reglages = 0;
    for (const auto& texte : textes_envoyes()) {
        // The comparison adds 0 or 1. "sb,4" opens the set-up commands, so its count is the number
        // of attempts.
        reglages += texte == "sb,4\r";
    }
    EXPECT_EQ(reglages, 3u);
    std::vector<std::pair<instant, int>> secondes_ecrites;
    for (const auto& e : carte.entrees(genre_entree::ecriture_registre)) {
        // Register 0 holds the seconds and is written once per attempt, which gives one pair of
        // instant and value for each.
        if (e.registre == 0) {
            secondes_ecrites.emplace_back(e.quand, e.valeur);
        }
    }
    // One attempt without a peer: 3.8 s of commands and pauses, then the two "AOK" lines fill 10
    // of the 23 bytes of the scan reply and 13 reads time out.
    const instant tentative_ratee = millisecondes(3800) + 13 * carte_simulee::delai_lecture;
    // A failed attempt takes 3.8 s + 13 × 10 s = 133.8 s. From 14:03:07 the second starts at
    // 14:05:20.8 and the third at 14:07:34.6; fractions are dropped and the seconds written in
    // BCD, 0x20 and 0x34.
    EXPECT_EQ(secondes_ecrites, (std::vector<std::pair<instant, int>>{
                                    {0, 0x07},
                                    {tentative_ratee, 0x20},       // 14:05:20.8
                                    {2 * tentative_ratee, 0x34},   // 14:07:34.6
                                }));
}

TEST_F(central_test, une_tentative_ratee_rend_ses_poignees_avant_la_suivante) {
    pair_scripte pair(carte, 2);
    boucle_tentatives();
    std::vector<std::string> entre_deux;
    bool apres_connexion = false;
    for (const auto& e : carte.journal()) {
        // The connect command is sent even when the scan found nobody, so it marks the end of the
        // first attempt. The flag has to be set before a set-up entry can stop the loop, because
        // the first attempt has set-ups of its own.
        if (e.genre == genre_entree::envoi && e.texte.starts_with("E,0,")) {
            apres_connexion = true;
        } else if (apres_connexion && e.genre == genre_entree::setup) {
            break;
        } else if (apres_connexion) {
            entre_deux.push_back(decrire_sans_heure(e));
        }
    }
    // The handles are closed in the reverse order of their opening, and nothing else, not even a
    // pause, stands between the two attempts.
    EXPECT_EQ(entre_deux, (std::vector<std::string>{
                              "fermeture serie   [5]",
                              "fermeture i2c     [4] 0x48",
                              "fermeture i2c     [3] 0x68",
                          }));
}

TEST_F(central_test, dix_mille_tentatives_ratees_ne_gardent_aucun_descripteur) {
    // Ten thousand attempts would fill memory with journal entries. The observer below still
    // receives each entry as it happens, which is enough to follow the highest number of open
    // descriptors.
    carte.conserver_journal(false);
    std::size_t plus_haut = 0;
    carte.observer([&](const entree_journal&) {
        plus_haut = std::max(plus_haut, carte.descripteurs_ouverts());
    });
    // The argument limits the attempts. When they run out without a result the loop returns no
    // status at all, which a caller can tell apart from 0 and 1.
    EXPECT_EQ(boucle_tentatives(10000), std::nullopt);
    EXPECT_EQ(carte.descripteurs_ouverts(), 0u);
    // The clock, the sensor and the serial port. A single handle kept by a failed attempt would
    // raise this peak during the next one.
    EXPECT_EQ(plus_haut, 3u);
    std::string attendu;
    for (int i = 0; i < 10000; ++i) {
        attendu += "Problèmes de connexion\n";
    }
    EXPECT_EQ(console.erreur(), attendu);
    EXPECT_EQ(console.sortie(), "");
}

TEST_F(central_test, un_octet_nul_dans_l_adresse_est_un_probleme_de_connexion) {
    module_scripte pair(carte);
    // The length is explicit because a string built from the bare literal would stop at the null
    // byte: 5 for "AOK\r\n", 13 for the damaged address, 6 for the type and signal, 2 for the line
    // end make 26.
    pair.quand_recu("f\r", millisecondes(30), std::string("AOK\r\n001E\0C0A1B2C3,0,-4F\r\n", 26), 1);
    EXPECT_EQ(boucle_tentatives(2), std::nullopt);
    EXPECT_EQ(console.erreur(), "Problèmes de connexion\nProblèmes de connexion\n");
    // The eighth text sent, after five set-up commands, "f" and "x". The address is cut at its
    // null byte and the rest of the command, carriage return included, is lost with it.
    EXPECT_EQ(envois().at(7).texte, "E,0,001E");
}

// --- What the result line is made of ---

TEST(ligne_resultat_test, le_drapeau_de_la_position_douze_decide_du_probleme) {
    const struct {
        std::string rapport;
        bool probleme;
    } cas[] = {
        {adresse + "0-4F", false},
        {adresse + "1-4F", true},
        {std::string(12, '\xFF') + "1\xFF\xFF\xFF", true},
        {adresse + "0", false},
        {adresse, true},   // cut short before the flag
        {"001E", true},
        {"", true},
    };
    for (const auto& c : cas) {
        // The report is printed with a failure because the loop shares one line for all rows.
        EXPECT_EQ(probleme_connexion(c.rapport), c.probleme) << litteral(c.rapport);
    }
}

TEST(ligne_resultat_test, la_figure_de_signal_se_lit_en_hexadecimal_et_change_de_signe) {
    // The sign character is passed over and up to two characters after it are read as hexadecimal,
    // then negated: "-0A" gives -10 and "-FF" gives -255. Text without a leading digit gives 0,
    // never an error.
    const struct {
        std::string signal;  // report positions 13 onwards
        int figure;
    } cas[] = {
        {"-4F", -79}, {"-0A", -10}, {"-00", 0}, {"-FF", -255}, {"-4f", -79},
        {"\xFF\xFF\xFF", 0},  // read time-outs
        {"-4\xFF", -4},       // a digit then a non-digit: read alone
        {"-4", -4},           // cut short
        {"-", 0},
        {"", 0},
        {"-G4", 0},
        {"- 4", -4},          // the stream skips a leading space
    };
    for (const auto& c : cas) {
        // The address and a flag of "0" fill positions 0 to 12, so each signal text starts exactly
        // at position 13.
        EXPECT_EQ(figure_signal(adresse + "0" + c.signal), c.figure) << litteral(c.signal);
    }
}

TEST(ligne_resultat_test, l_adresse_et_la_charge_sont_prises_a_leur_place) {
    EXPECT_EQ(adresse_pair(adresse + "0-4F"), adresse);
    // The first two characters, the line end left after "MLDP", are dropped, then at most four are
    // kept.
    EXPECT_EQ(charge_affichee("\r\n21.5"), "21.5");
    EXPECT_EQ(charge_affichee("\r\n21.500000"), "21.5");
    EXPECT_EQ(charge_affichee("\r\n2"), "2");
    EXPECT_EQ(charge_affichee("\r\n"), "");
    // Shorter than the two characters to drop: the result must be empty, where a bare substr(2)
    // would throw std::out_of_range.
    EXPECT_EQ(charge_affichee(""), "");
    EXPECT_EQ(charge_affichee(std::string(6, '\xFF')), std::string(4, '\xFF'));
    EXPECT_EQ(ligne_resultat("21.5", -79, adresse), "21.5\t-79\t001EC0A1B2C3\n");
    // An empty payload keeps its tab, so the signal and the address stay in their columns.
    EXPECT_EQ(ligne_resultat("", 0, adresse), "\t0\t001EC0A1B2C3\n");
}

TEST_F(central_test, un_pair_muet_montre_ses_octets_ff_tels_quels) {
    module_scripte pair(carte);
    pair.quand_recu("f\r", millisecondes(30), "AOK\r\n" + adresse + ",0,-4F\r\n", 1);
    pair.quand_recu("E,0,", millisecondes(60), "Connected\r\nMLDP", 1);
    EXPECT_EQ(boucle_tentatives(), std::optional<int>(0));
    // The payload's six reads time out and yield 0xFF each; two are dropped as the line end and
    // four are printed. The run still counts as complete, with status 0.
    EXPECT_EQ(console.sortie(), std::string(4, ff) + "\t-79\t" + adresse + "\n");
}

}  // namespace
