// The payload exchange and the date transfer, one side at a time, against a scripted module.
#include "tests/banc.h"
#include "board/board.h"
#include "node/quento.h"

namespace {

// Plays the module's part with bytes scheduled at set times or sent in reply to a text, and runs
// one side of Quento against it. The central's tests call recevoir_data and synchronisation_C, the
// peripheral's envoie_data and synchronisation_P. Results are judged by the returned text, the
// timed sends, the console, the data-mode line and the clock registers. Times are those of the
// simulated board, so exact instants can be compared, and a read time-out costs
// carte_simulee::delai_lecture.
const std::string date_ctime = "Mon Sep  5 14:03:07 2016\n";
// Drops the final newline, leaving the 24 characters that travel over the link.
const std::string date_24 = date_ctime.substr(0, 24);
// The registers that date_24 must produce, from seconds to year; the weekday, Monday, is the
// fourth value.
const horloge_arretee::registres registres_date{0x07, 0x03, 0x14, 0x01, 0x05, 0x09, 0x16};
// All zeros, which the tests expect to find in the clock when no date has been written to it.
const horloge_arretee::registres registres_vierges{};

class echange_test : public banc {
protected:
    // The lines are made outputs before the journal is cleared, so this preparation does not
    // appear among the line changes that the tests compare.
    void SetUp() override {
        lignes_en_sortie();
        carte.oublier_journal();  // each test reads the journal from the port's opening on
        port = ouvrir_port();
    }

    // (time, level) of each change of the data-mode line.
    std::vector<std::pair<instant, int>> ligne_donnees() const {
        std::vector<std::pair<instant, int>> resultat;
        for (const auto& e : carte.entrees(genre_entree::niveau_broche)) {
            // Refused changes are left out, so a test comparing this list also proves that the
            // line could be driven.
            if (e.numero == 2 && e.resultat == 0) {  // driven, not refused
                resultat.emplace_back(e.quand, e.valeur);
            }
        }
        return resultat;
    }

    int port = -1;
    Quento quento;
};

// --- Central side of the payload exchange ---

TEST_F(echange_test, la_centrale_lit_six_octets_apres_mldp_puis_envoie_deco) {
    // After MLDP the next six bytes are "\r\n21.5", line ending included, so only four are left
    // for the reading itself and "rest" is not consumed.
    module.a(millisecondes(50), "Connected\r\nMLDP\r\n21.5rest");
    EXPECT_EQ(quento.recevoir_data(port, date_ctime), "\r\n21.5");
    // The bytes arrive at 50 ms and deco leaves two seconds later, at 2050 ms.
    EXPECT_EQ(envois(), (std::vector<envoi_date>{{millisecondes(2050), "deco"}}));
    EXPECT_EQ(carte.octets_en_attente(), 4u);  // what the central does not read stays
    EXPECT_TRUE(carte.entrees(genre_entree::niveau_broche).empty());
    EXPECT_EQ(console.sortie(), "");
}

TEST_F(echange_test, la_centrale_garde_ff_pour_chaque_octet_qui_ne_vient_pas) {
    module.a(millisecondes(50), "MLDP\r\n21");
    EXPECT_EQ(quento.recevoir_data(port, date_ctime), "\r\n21" + std::string(2, ff));
    // Two of the six bytes are missing, and each costs a full read time-out before the two-second
    // pause begins.
    EXPECT_EQ(envois().at(0).quand, millisecondes(2050) + 2 * carte_simulee::delai_lecture);

    // The second exchange starts from the current time, on the same port. Nothing follows MLDP, so
    // all six places are filled with ff.
    module.a(carte.maintenant() + 1, "MLDP");
    EXPECT_EQ(quento.recevoir_data(port, date_ctime), std::string(6, ff));
    EXPECT_EQ(envois().at(1).texte, "deco");
}

TEST_F(echange_test, la_charge_recue_s_arrete_a_un_octet_nul) {
    // The explicit length of 10 keeps the zero byte and what follows it; a plain literal would
    // stop at the zero.
    module.a(0, std::string("MLDP\r\n2\0.5", 10));
    EXPECT_EQ(quento.recevoir_data(port, ""), "\r\n2");
    EXPECT_EQ(carte.octets_en_attente(), 0u);  // the six bytes are all read even so
}

TEST_F(echange_test, la_centrale_n_envoie_pas_sa_date) {
    module.a(0, "MLDP\r\n21.5");
    quento.recevoir_data(port, date_ctime);
    EXPECT_EQ(textes_envoyes(), std::vector<std::string>{"deco"});
}

// --- Peripheral side of the payload exchange ---

TEST_F(echange_test, le_peripherique_envoie_sa_charge_et_prend_la_date_qui_suit_deco) {
    // MLDP comes at 30 ms, the payload goes out one second later at 1030 ms, the reply follows
    // 2100 ms after that, and the line drops after one more second, at 4130 ms.
    module.a(millisecondes(30), "MLDP");
    module.quand_recu("21.500000", millisecondes(2100), "deco" + date_24);
    // Counted before the call so that a clock handle left open would show as a difference
    // afterwards.
    const int avant = static_cast<int>(carte.descripteurs_ouverts());

    quento.envoie_data(port, "21.500000");

    EXPECT_EQ(ligne_donnees(), (std::vector<std::pair<instant, int>>{
                                   {0, 1}, {millisecondes(1030 + 2100 + 1000), 0}}));
    EXPECT_EQ(envois(), (std::vector<envoi_date>{{millisecondes(1030), "21.500000"}}));
    EXPECT_EQ(console.sortie(), "MLDP actif\n" + date_24 + "\nMLDP désactivé\n");
    // The date goes to the clock chip at 0x68, never into the sensor, and the handle goes back.
    EXPECT_EQ(horloge->contenu(), registres_date);
    EXPECT_TRUE(ecritures(adresse_capteur).empty());
    EXPECT_EQ(ecritures(adresse_horloge).size(), 7u);
    EXPECT_EQ(carte.descripteurs_ouverts(), static_cast<std::size_t>(avant));
    EXPECT_EQ(carte.entrees(genre_entree::ouverture_i2c).at(0).numero, adresse_horloge);
    EXPECT_EQ(carte.entrees(genre_entree::fermeture_i2c).size(), 1u);
}

// The send is still made and recorded, with an empty text, and the exchange goes on to take the
// date.
TEST_F(echange_test, une_charge_vide_n_envoie_rien) {
    module.a(0, "MLDP");
    module.a(secondes(5), "deco" + date_24);
    quento.envoie_data(port, "");
    ASSERT_EQ(envois().size(), 1u);
    EXPECT_EQ(envois()[0].texte, "");
    EXPECT_EQ(console.sortie(), "MLDP actif\n" + date_24 + "\nMLDP désactivé\n");
}

TEST_F(echange_test, une_charge_s_envoie_jusqu_a_son_premier_octet_nul) {
    module.a(0, "MLDP");
    module.a(secondes(5), "deco" + date_24);
    quento.envoie_data(port, std::string("21\0.5", 5));
    EXPECT_EQ(envois().at(0).texte, "21");
}

// Each of the 24 missing date bytes costs a time-out, and the line is lowered one second after the
// last. The clock is opened and closed again although nothing is written to it.
TEST_F(echange_test, sans_date_apres_deco_l_horloge_garde_son_heure) {
    module.a(0, "MLDP");
    module.a(secondes(5), "deco");
    quento.envoie_data(port, "21.5");
    EXPECT_EQ(console.sortie(), "MLDP actif\n" + std::string(24, ff) + "\nMLDP désactivé\n");
    EXPECT_EQ(carte.maintenant(), secondes(5) + 24 * carte_simulee::delai_lecture + millisecondes(1000));
    EXPECT_EQ(horloge->contenu(), registres_vierges);
    EXPECT_TRUE(ecritures(adresse_horloge).empty());
    EXPECT_EQ(ligne_donnees().back().second, 0);
    EXPECT_EQ(carte.entrees(genre_entree::fermeture_i2c).size(), 1u);
}

// The date is still received and printed and data mode is still left. No handle was obtained, so
// none may be closed.
TEST_F(echange_test, une_horloge_qui_ne_s_ouvre_pas_n_arrete_pas_le_peripherique) {
    carte.echec_ouverture_i2c(adresse_horloge, ENOENT);
    module.a(0, "MLDP");
    module.a(secondes(5), "deco" + date_24);
    quento.envoie_data(port, "21.5");
    EXPECT_EQ(console.sortie(), "MLDP actif\n" + date_24 + "\nMLDP désactivé\n");
    EXPECT_EQ(horloge->contenu(), registres_vierges);
    EXPECT_TRUE(carte.entrees(genre_entree::fermeture_i2c).empty());
}

TEST_F(echange_test, la_date_recue_garde_ses_octets_nuls) {
    module.a(0, "MLDP");
    // Twenty-one characters and three zero bytes make the 24 expected. The zeros must reach the
    // console unchanged, whereas a received payload stops at its first zero.
    const std::string date_nul = std::string("Mon Sep  5 14:03:07 2\0\0\0", 24);
    module.a(secondes(5), "deco" + date_nul);
    quento.envoie_data(port, "21.5");
    EXPECT_EQ(console.sortie(), "MLDP actif\n" + date_nul + "\nMLDP désactivé\n");
    EXPECT_EQ(horloge->contenu(), registres_vierges);  // not a date: nothing written
}

// --- Date transfer ---

TEST_F(echange_test, la_centrale_transfere_les_vingt_quatre_caracteres_de_sa_date) {
    module.a(millisecondes(150), "AOK\r\n001EC0A1B2C3,0,-4F\r\nAOK\r\n");
    // The module answers only once the connection command has been sent, so the date cannot leave
    // before the central has asked for the connection.
    module.quand_recu("E,0,", millisecondes(50), "AOK\r\nConnected\r\nMLDP\r\n");
    quento.synchronisation_C(port, date_ctime);
    EXPECT_EQ(textes_envoyes(),
              (std::vector<std::string>{"f\r", "x\r", "E,0,001EC0A1B2C3\r", date_24}));
    EXPECT_EQ(envois().back().quand, millisecondes(350));
    EXPECT_EQ(console.sortie(), "Synchronisation en cour\nSyncronisation terminée\n");
    EXPECT_EQ(carte.journal().back().genre, genre_entree::envoi);  // no pause, no flush after
    EXPECT_TRUE(carte.entrees(genre_entree::niveau_broche).empty());
}

// With no scan reply the address is made of twelve ff characters, one per missing byte. The
// command is sent all the same, and the date goes out once MLDP finally arrives.
TEST_F(echange_test, la_centrale_transfere_meme_quand_le_scan_n_a_rien_trouve) {
    module.a(secondes(300), "MLDP\r\n");
    quento.synchronisation_C(port, date_ctime);
    EXPECT_EQ(envois().at(2).texte, "E,0," + std::string(12, ff) + "\r");
    EXPECT_EQ(envois().back().texte, date_24);
}

// Twenty-four is an upper limit: a shorter date is sent without padding.
TEST_F(echange_test, une_date_courte_se_transfere_telle_qu_elle_est) {
    module.a(millisecondes(150), "AOK\r\n001EC0A1B2C3,0,-4F\r\nAOK\r\n");
    module.a(millisecondes(400), "MLDP\r\n");
    quento.synchronisation_C(port, "Mon Sep");
    EXPECT_EQ(envois().back().texte, "Mon Sep");
}

// The line rises on Connected at 100 ms and falls at 200 ms, when MLDP and the whole date have
// arrived. The k command follows one second later, then the flush after another 500 ms, and the
// clock is first written at that same instant, 1700 ms.
TEST_F(echange_test, le_peripherique_recoit_la_date_et_regle_son_horloge) {
    module.a(millisecondes(100), "Connected\r\n");
    module.a(millisecondes(200), "MLDP" + date_24);
    const int h = wiringPiI2CSetup(adresse_horloge);

    EXPECT_EQ(quento.synchronisation_P(port, h), date_24);

    EXPECT_EQ(ligne_donnees(), (std::vector<std::pair<instant, int>>{
                                   {millisecondes(100), 1}, {millisecondes(200), 0}}));
    EXPECT_EQ(envois(), (std::vector<envoi_date>{{millisecondes(1200), "k\r\n"}}));
    const auto vidages = carte.entrees(genre_entree::vidage);
    ASSERT_EQ(vidages.size(), 1u);
    EXPECT_EQ(vidages[0].quand, millisecondes(1700));
    EXPECT_EQ(horloge->contenu(), registres_date);
    EXPECT_EQ(carte.entrees(genre_entree::ecriture_registre).front().quand, millisecondes(1700));
    EXPECT_EQ(console.sortie(), "Synchronisation en cour\n");
}

// Time-outs do not cut the sequence short: the line is lowered and k is sent as usual, and only
// the clock write is dropped.
TEST_F(echange_test, vingt_quatre_delais_depasses_donnent_ff_et_laissent_l_horloge) {
    module.a(0, "Connected\r\nMLDP");
    const int h = wiringPiI2CSetup(adresse_horloge);
    EXPECT_EQ(quento.synchronisation_P(port, h), std::string(24, ff));
    EXPECT_EQ(ligne_donnees().back().second, 0);
    EXPECT_EQ(envois().at(0).texte, "k\r\n");
    EXPECT_EQ(horloge->contenu(), registres_vierges);
    EXPECT_TRUE(ecritures(adresse_horloge).empty());
}

}  // namespace
