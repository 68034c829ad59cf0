// The module set-up, the scan-and-connect step and the peripheral's link and stop sequences:
// every byte sent to the module, and the pause after it, in virtual time.
#include "tests/banc.h"
#include "board/board.h"
#include "node/quento.h"

namespace {

// Runs Quento's set-up, connection and stop methods against a simulated board and module, then
// compares the commands sent, their dates on the virtual clock, the console text and the bytes
// left unread. SetUp sets the lines, clears the journal, then opens the port, in that order, so
// that journal entry 0 is the opening and entry 1 the first act of the code under test. Replies
// are scripted before the call, at a date or in answer to a command.
const std::string adresse = "001EC0A1B2C3";
const std::string reponse_scan = "AOK\r\n" + adresse + ",0,-4F\r\nAOK\r\n";

class module_test : public banc {
protected:
    void SetUp() override {
        lignes_en_sortie();
        carte.oublier_journal();  // each test reads the journal from the port's opening on
        port = ouvrir_port();
    }
    int port = -1;
    Quento quento;
};

// A 100 ms pause goes before each command, so the first leaves at 100 ms and the fifth at 500 ms.
// The clock ends at 3500 ms because 3000 ms more follow the reboot command.
TEST_F(module_test, la_centrale_se_regle_en_cinq_commandes_et_redemarre) {
    EXPECT_EQ(quento.initialisation_centrale(port), 1);
    EXPECT_EQ(envois(), (std::vector<envoi_date>{
                            {millisecondes(100), "sb,4\r"},
                            {millisecondes(200), "sf,1\r"},
                            {millisecondes(300), "ss,00000000\r"},
                            {millisecondes(400), "sr,92000000\r"},
                            {millisecondes(500), "r,1\r"},
                        }));
    EXPECT_EQ(carte.maintenant(), millisecondes(3500));
    EXPECT_EQ(console.sortie(), "");
    EXPECT_EQ(console.erreur(), "");
    EXPECT_EQ(lectures(), 0u);  // the answers are left in the port
}

TEST_F(module_test, la_centrale_vide_le_port_avant_de_se_regler) {
    module.a(0, "vieux\r\n");
    ordo.avancer_jusqu_a(0);
    quento.initialisation_centrale(port);
    const auto vidages = carte.entrees(genre_entree::vidage);
    ASSERT_EQ(vidages.size(), 1u);
    EXPECT_EQ(vidages[0].quand, 0);
    EXPECT_EQ(vidages[0].valeur, 7);
    EXPECT_EQ(carte.journal().at(1).genre, genre_entree::vidage);  // first, after the port's opening
}

// Nothing is waited for before the first command here, so the four leave at 0, 100, 200 and 300
// ms, and the 3000 ms after the reboot end at 3300 ms.
TEST_F(module_test, le_peripherique_se_regle_en_quatre_commandes_et_le_dit) {
    EXPECT_EQ(quento.initialisation_p(port), 1);
    EXPECT_EQ(envois(), (std::vector<envoi_date>{
                            {0, "sf,1\r"},
                            {millisecondes(100), "ss,00000000\r"},
                            {millisecondes(200), "sr,32000000\r"},
                            {millisecondes(300), "r,1\r"},
                        }));
    EXPECT_EQ(carte.maintenant(), millisecondes(3300));
    EXPECT_EQ(console.sortie(), "reboot\nreboot effectuer\n");
    EXPECT_EQ(carte.journal().at(1).genre, genre_entree::vidage);  // first, after the port's opening
}

// The 23 bytes read are 5 skipped ("AOK" and its line end), 12 of address, 3 skipped (",0,") and 3
// of signal ("-4F"). The "0" in the report is a flag set by the code, not the digit of the reply:
// without a module the same place holds "1".
TEST_F(module_test, le_scan_lit_la_reponse_et_se_connecte_a_l_adresse_trouvee) {
    module.quand_recu("f\r", millisecondes(2), "AOK\r\n");
    module.quand_recu("f\r", millisecondes(40), adresse + ",0,-4F\r\n");
    module.quand_recu("x\r", millisecondes(2), "AOK\r\n");
    const std::string rapport = quento.connexion_centrale(port);
    EXPECT_EQ(rapport, adresse + "0-4F");
    EXPECT_EQ(commandes_et_pauses(), (std::vector<commande_pause>{
                                         {"f\r", 100},
                                         {"x\r", 100},
                                         {"E,0," + adresse + "\r", 0},
                                     }));
    const auto e = envois();
    EXPECT_EQ(e.at(0).quand, millisecondes(100));
    EXPECT_EQ(e.at(2).quand, millisecondes(300));  // the reply was all there: no wait
    EXPECT_EQ(lectures(), 23u);
    EXPECT_EQ(carte.octets_en_attente(), reponse_scan.size() - 23);  // "\r\nAOK\r\n" stays
    EXPECT_EQ(console.sortie(), "");
}

TEST_F(module_test, sans_module_le_scan_rend_vingt_trois_ff_et_le_drapeau) {
    const std::string rapport = quento.connexion_centrale(port);
    EXPECT_EQ(rapport, std::string(12, ff) + "1" + std::string(3, ff));
    const auto e = envois();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[2].texte, "E,0," + std::string(12, ff) + "\r");
    // Each of the 23 reads runs out its own delay, all of them after the 300 ms at which the
    // command leaves when the reply is there.
    EXPECT_EQ(e[2].quand, millisecondes(300) + 23 * carte_simulee::delai_lecture);
}

struct cas_scan {
    const char* nom;
    std::string reponse;  // reaches the port 150 ms after the step starts
    std::string rapport;
    std::string connexion;
};

void PrintTo(const cas_scan& c, std::ostream* os) { *os << c.nom; }

class scan_test : public module_test, public testing::WithParamInterface<cas_scan> {};

TEST_P(scan_test, forme_le_rapport_et_la_commande_de_connexion) {
    const auto& cas = GetParam();
    // At 150 ms the reply lands after the flush and the first command (100 ms) but before reading
    // starts (300 ms), so it is neither dropped nor waited for.
    module.a(millisecondes(150), cas.reponse);
    EXPECT_EQ(quento.connexion_centrale(port), cas.rapport);
    EXPECT_EQ(envois().back().texte, cas.connexion);
}

const std::string ffx3(3, static_cast<char>(0xFF));

// The reply is cut by position alone. In the last case the address is the 12 bytes from "ERR" to
// "CM", the "D" and its line end are skipped, and the signal is ",0,". A zero byte ends the text
// being built: the report "001E" loses its flag and signal, and the command even its closing
// carriage return. Literals that hold a zero byte are given with their length (26 and 6), or they
// would stop at it.
INSTANTIATE_TEST_SUITE_P(
    cas, scan_test,
    testing::Values(
        cas_scan{"une_reponse_complete", reponse_scan, adresse + "0-4F", "E,0," + adresse + "\r"},
        cas_scan{"la_fin_en_delai_depasse_garde_le_drapeau_a_zero", "AOK\r\n" + adresse + ",0,",
                 adresse + "0" + ffx3, "E,0," + adresse + "\r"},
        cas_scan{"une_adresse_coupee_leve_le_drapeau", "AOK\r\n001EC0",
                 "001EC0" + std::string(6, static_cast<char>(0xFF)) + "1" + ffx3,
                 "E,0,001EC0" + std::string(6, static_cast<char>(0xFF)) + "\r"},
        cas_scan{"un_octet_nul_dans_l_adresse_coupe_rapport_et_commande",
                 std::string("AOK\r\n001E\0C0A1B2C3,0,-4F\r\n", 26), "001E", "E,0,001E"},
        cas_scan{"un_octet_nul_dans_le_signal_coupe_le_rapport",
                 "AOK\r\n" + adresse + std::string(",0,-\0F", 6), adresse + "0-",
                 "E,0," + adresse + "\r"},
        cas_scan{"l_adresse_est_prise_telle_qu_elle_arrive", "AOK\r\nERR\r\nERR\r\nCMD\r\n,0,-4F",
                 "ERR\r\nERR\r\nCM0,0,", "E,0,ERR\r\nERR\r\nCM\r"}),
    [](const auto& info) { return std::string(info.param.nom); });

// Without the flush the old text would shift the cut: "Conne" would be skipped and the next 12
// bytes, from "ction End" on, taken as the address.
TEST_F(module_test, le_scan_oublie_ce_qui_precede_son_vidage) {
    module.a(0, "Connection End\r\n");
    ordo.avancer_jusqu_a(0);
    module.a(millisecondes(150), reponse_scan);
    EXPECT_EQ(quento.connexion_centrale(port), adresse + "0-4F");
}

// The flush has to come before the 500 ms pause. After it, the line received at 200 ms would be
// lost and nothing would be left to end the wait.
TEST_F(module_test, le_peripherique_attend_connected_apres_un_vidage_et_une_pause) {
    module.a(0, "Connected\r\n");  // from before: dropped by the flush
    ordo.avancer_jusqu_a(0);
    module.a(millisecondes(200), "Connected\r\n");  // arrives during the pause: kept
    EXPECT_EQ(quento.connexion_p(port), 1);
    EXPECT_EQ(console.sortie(), "attente de la connexion au module centrale\nConnecté au module centrale\n");
    EXPECT_EQ(carte.maintenant(), millisecondes(500));
    EXPECT_EQ(carte.entrees(genre_entree::pause).at(0).valeur, 500);
    EXPECT_TRUE(envois().empty());
}

// "Connection End" shares its first seven letters with "Connected" and must not end the wait. The
// call returns at the very date the right line arrives, here ten minutes on.
TEST_F(module_test, le_peripherique_attend_le_lien_aussi_longtemps_qu_il_faut) {
    module.a(secondes(600), "Connection End\r\nConnected\r\n");
    EXPECT_EQ(quento.connexion_p(port), 1);
    EXPECT_EQ(carte.maintenant(), secondes(600));
}

// One second passes before the line goes low, one while it is low and one after it is high again,
// hence 1000, 2000 and 3000 ms. The flush is the last journal entry, so it follows the command.
TEST_F(module_test, l_arret_pulse_la_ligne_de_reveil_puis_coupe_le_lien) {
    module.a(millisecondes(3000), "AOK\r\nConnection End\r\n");
    quento.deconnexion_p(port);
    const auto niveaux = carte.entrees(genre_entree::niveau_broche);
    ASSERT_EQ(niveaux.size(), 2u);
    EXPECT_EQ(niveaux[0].quand, millisecondes(1000));
    EXPECT_EQ(niveaux[0].numero, 0);
    EXPECT_EQ(niveaux[0].valeur, 0);
    EXPECT_EQ(niveaux[1].quand, millisecondes(2000));
    EXPECT_EQ(niveaux[1].numero, 0);
    EXPECT_EQ(niveaux[1].valeur, 1);
    EXPECT_EQ(carte.niveau(0), 1);  // both writes drove the line
    EXPECT_EQ(envois(), (std::vector<envoi_date>{{millisecondes(3000), "k\r\n"}}));
    EXPECT_EQ(console.sortie(), "Arret du module\nTerminer\n");
    const auto vidages = carte.entrees(genre_entree::vidage);
    ASSERT_EQ(vidages.size(), 1u);
    EXPECT_EQ(vidages[0].quand, millisecondes(3000));
    EXPECT_EQ(carte.journal().back().genre, genre_entree::vidage);
}

}  // namespace
