// The emulated module and radio, driven byte by byte from the boards' side.
#include "emulation/module_emule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/simulee/carte_simulee.h"
#include "board/simulee/ordonnanceur_simple.h"
#include "emulation/radio_emulee.h"

namespace {

constexpr int reveil = 0;
constexpr int mode_donnees = 2;
constexpr instant octet = 87;  // at 115200 baud

// One board with its emulated module, its port open; the test plays the board's program.
struct poste {
    poste(ordonnanceur_simple& ordo, radio_emulee& radio, const char* nom, const char* adresse, int signal)
        : carte(ordo, nom), module(carte, radio, adresse, signal), serie(carte.serial_open("/dev/ttyAMA0", 115200)) {
        // The lines a node's program makes outputs before it drives them.
        carte.pin_mode(reveil, 1);
        carte.pin_mode(mode_donnees, 1);
    }

    void envoyer(const std::string& texte) { carte.serial_puts(serie, texte.c_str()); }

    // Everything that has reached the port by `quand`.
    std::string lu_jusqu_a(instant quand) {
        static_cast<ordonnanceur_simple&>(carte.horloge()).avancer_jusqu_a(quand);
        std::string lu;
        while (carte.octets_en_attente() > 0) {
            lu += static_cast<char>(carte.serial_getchar(serie));
        }
        return lu;
    }
    std::string lu_dans(instant delai) { return lu_jusqu_a(carte.maintenant() + delai); }

    // Sets the module up as the node's programs do, and waits for its reboot.
    void mettre_en_role(const std::string& fonctions) {
        carte.digital_write(reveil, 1);
        envoyer("sr," + fonctions + "\r");
        envoyer("r,1\r");
        lu_dans(millisecondes(1100));
    }

    carte_simulee carte;
    module_emule module;
    int serie;
};

class module_emule_test : public testing::Test {
protected:
    ordonnanceur_simple ordo;
    radio_emulee radio{ordo};
};

TEST_F(module_emule_test, endormi_il_n_entend_rien_et_son_reveil_dit_cmd_puis_end) {
    poste p(ordo, radio, "seul", "001EC0000001", -50);
    p.envoyer("sb,4\r");
    EXPECT_EQ(p.lu_dans(millisecondes(10)), "");
    p.carte.digital_write(reveil, 1);
    EXPECT_EQ(p.lu_dans(millisecondes(10)), "CMD\r\n");
    p.carte.digital_write(reveil, 0);
    EXPECT_EQ(p.lu_dans(millisecondes(10)), "END\r\n");
}

TEST_F(module_emule_test, chaque_commande_est_acceptee_ou_refusee) {
    poste p(ordo, radio, "seul", "001EC0000001", -50);
    p.carte.digital_write(reveil, 1);
    p.lu_dans(millisecondes(10));
    const struct {
        const char* envoye;
        const char* reponse;
    } cas[] = {
        {"sb,4\r", "AOK\r\n"},          {"SB,7\r", "AOK\r\n"},  {"sb,8\r", "ERR\r\n"},
        {"sf,1\r", "AOK\r\n"},          {"sf,3\r", "ERR\r\n"},  {"ss,00000000\r", "AOK\r\n"},
        {"sr,32000000\r", "AOK\r\n"},   {"sr,3200\r", "ERR\r\n"}, {"sr,3200000G\r", "ERR\r\n"},
        {"s\nb,4\r", "AOK\r\n"},        {"zz\r", "ERR\r\n"},    {"\r", ""},
        {"f\r", "ERR\r\n"},            // a factory module is no central
        {"x\r", "AOK\r\n"},             {"k\r\n", "ERR\r\n"},    // no link to end
        {"r,2\r", "ERR\r\n"},
    };
    for (const auto& c : cas) {
        p.envoyer(c.envoye);
        EXPECT_EQ(p.lu_dans(millisecondes(10)), c.reponse) << litteral(c.envoye);
    }
}

TEST_F(module_emule_test, les_reglages_prennent_effet_au_redemarrage_qui_perd_ce_qui_arrive_pendant) {
    poste p(ordo, radio, "seul", "001EC0000001", -50);
    p.carte.digital_write(reveil, 1);
    p.envoyer("sr,92000000\r");
    p.envoyer("f\r");
    EXPECT_EQ(p.lu_dans(millisecondes(10)), "CMD\r\nAOK\r\nERR\r\n");

    const instant envoi = p.carte.maintenant();
    p.envoyer("r,1\r");
    EXPECT_EQ(p.lu_dans(millisecondes(10)), "Reboot\r\n");
    p.envoyer("sb,4\r");  // lost: the module is rebooting
    EXPECT_EQ(p.lu_jusqu_a(envoi + 4 * octet + millisecondes(1000) - 1), "");
    EXPECT_EQ(p.lu_dans(millisecondes(10)), "CMD\r\n");
    p.envoyer("f\r");
    EXPECT_EQ(p.lu_dans(millisecondes(10)), "AOK\r\n");
}

TEST_F(module_emule_test, les_octets_passent_ala_vitesse_de_la_ligne) {
    poste p(ordo, radio, "seul", "001EC0000001", -50);
    p.carte.digital_write(reveil, 1);
    p.lu_dans(millisecondes(10));
    const instant envoi = p.carte.maintenant();
    p.envoyer("x\r");
    // "x\r" takes two bytes' time to the module, then each byte of "AOK\r\n" one more.
    EXPECT_EQ(p.lu_jusqu_a(envoi + 2 * octet + 3 * octet - 1), "AO");
    EXPECT_EQ(p.lu_jusqu_a(envoi + 2 * octet + 3 * octet), "K");
    EXPECT_EQ(p.lu_jusqu_a(envoi + 2 * octet + 5 * octet), "\r\n");
}

TEST_F(module_emule_test, scan_liaison_canal_de_donnees_et_fin_de_liaison) {
    poste central(ordo, radio, "centrale", "001EC0D4E5F6", -60);
    poste pair(ordo, radio, "peripherique", "001EC0A1B2C3", -79);
    central.mettre_en_role("92000000");
    pair.mettre_en_role("32000000");  // advertises from the end of its reboot

    central.envoyer("f\r");
    EXPECT_EQ(central.lu_dans(millisecondes(100)), "AOK\r\n001EC0A1B2C3,0,-4F\r\n");
    central.envoyer("x\r");
    EXPECT_EQ(central.lu_dans(millisecondes(100)), "AOK\r\n");

    central.envoyer("E,0,001EC0A1B2C3\r");
    EXPECT_EQ(central.lu_dans(millisecondes(100)), "AOK\r\nConnected\r\n");
    EXPECT_EQ(pair.lu_dans(0), "Connected\r\n");

    // The peripheral's line opens the channel; its data follows its bare status.
    pair.carte.digital_write(mode_donnees, 1);
    EXPECT_EQ(pair.lu_dans(millisecondes(1)), "MLDP");
    EXPECT_EQ(central.lu_dans(0), "MLDP\r\n");
    pair.envoyer("21.5");
    central.envoyer("k\r");  // data now, not a command
    EXPECT_EQ(central.lu_dans(millisecondes(20)), "21.5");
    EXPECT_EQ(pair.lu_dans(0), "k\r");

    pair.carte.digital_write(mode_donnees, 0);
    central.envoyer("k\r");
    EXPECT_EQ(central.lu_dans(millisecondes(10)), "AOK\r\nConnection End\r\n");
    EXPECT_EQ(pair.lu_dans(0), "Connection End\r\n");
}

TEST_F(module_emule_test, une_adresse_inconnue_ne_relie_rien_et_une_adresse_illisible_est_refusee) {
    poste central(ordo, radio, "centrale", "001EC0D4E5F6", -60);
    poste pair(ordo, radio, "peripherique", "001EC0A1B2C3", -79);
    central.mettre_en_role("92000000");
    pair.mettre_en_role("32000000");

    central.envoyer("E,0,001EC0A1B2C4\r");
    EXPECT_EQ(central.lu_dans(millisecondes(200)), "AOK\r\n");
    central.envoyer(std::string("E,0,AOK\r\n") + std::string(7, '\xFF') + "\r");
    EXPECT_EQ(central.lu_dans(millisecondes(200)), "ERR\r\nERR\r\n");
    EXPECT_EQ(pair.lu_dans(0), "");
}

TEST_F(module_emule_test, un_pair_qui_s_annonce_pendant_le_scan_est_entendu_une_fois) {
    poste central(ordo, radio, "centrale", "001EC0D4E5F6", -60);
    poste pair(ordo, radio, "peripherique", "001EC0A1B2C3", -10);
    central.mettre_en_role("92000000");
    central.envoyer("f\r");
    EXPECT_EQ(central.lu_dans(millisecondes(200)), "AOK\r\n");

    pair.carte.digital_write(reveil, 1);
    pair.envoyer("sr,32000000\r");
    pair.envoyer("r,1\r");
    // "sr,32000000\r" and "r,1\r" reach the module in 16 bytes' time; it advertises once rebooted.
    const instant fin_redemarrage = pair.carte.maintenant() + 16 * octet + millisecondes(1000);
    EXPECT_EQ(central.lu_jusqu_a(fin_redemarrage + millisecondes(30) + 20 * octet - 1), "001EC0A1B2C3,0,-0A\r");
    EXPECT_EQ(central.lu_dans(secondes(5)), "\n");
}

// The module's bytes reach the board one after the other, each at its own instant, whether the
// program waits for each in a read or sleeps in a pause and finds them at its end: a pause must
// not find a byte that is not yet in, nor a read get one early.
TEST_F(module_emule_test, chaque_octet_arrive_a_son_instant_qu_on_lise_ou_qu_on_dorme) {
    const auto preparer = [](poste& p) {
        p.carte.digital_write(reveil, 1);
        p.lu_dans(millisecondes(10));
        p.envoyer("zz\rzz\rzz\r");  // three refusals, 15 bytes queued on the line
    };
    struct arrivee {
        char octet;
        instant quand;
        bool operator==(const arrivee&) const = default;
    };

    ordonnanceur_simple ordo_lecteur;
    radio_emulee radio_lecteur{ordo_lecteur};
    poste lecteur(ordo_lecteur, radio_lecteur, "lecteur", "001EC0000001", -50);
    preparer(lecteur);
    const instant envoi = lecteur.carte.maintenant();
    std::vector<arrivee> une_par_une;
    for (int i = 0; i < 15; ++i) {
        const int c = lecteur.carte.serial_getchar(lecteur.serie);
        une_par_une.push_back({static_cast<char>(c), lecteur.carte.maintenant() - envoi});
    }
    EXPECT_EQ(lecteur.carte.serial_getchar(lecteur.serie), -1);

    for (const unsigned pause_ms : {0u, 1u, 2u}) {
        ordonnanceur_simple ordo_dormeur;
        radio_emulee radio_dormeur{ordo_dormeur};
        poste dormeur(ordo_dormeur, radio_dormeur, "dormeur", "001EC0000001", -50);
        preparer(dormeur);
        dormeur.carte.pause(pause_ms);
        const instant reveil_a = millisecondes(pause_ms);
        std::size_t arrives = 0;
        while (arrives < une_par_une.size() && une_par_une[arrives].quand <= reveil_a) {
            ++arrives;
        }
        EXPECT_EQ(dormeur.carte.octets_en_attente(), arrives) << pause_ms << " ms";
        std::vector<arrivee> apres_la_pause;
        for (int i = 0; i < 15; ++i) {
            const int c = dormeur.carte.serial_getchar(dormeur.serie);
            apres_la_pause.push_back({static_cast<char>(c), dormeur.carte.maintenant() - envoi});
        }
        std::vector<arrivee> attendu = une_par_une;
        for (std::size_t i = 0; i < arrives; ++i) {
            attendu[i].quand = reveil_a;  // in already: read at once
        }
        EXPECT_EQ(apres_la_pause, attendu) << pause_ms << " ms";
    }
    EXPECT_EQ(une_par_une.front().octet, 'E');
    EXPECT_EQ(une_par_une.back().quand - une_par_une.front().quand, 14 * octet);  // back to back
}

}  // namespace
