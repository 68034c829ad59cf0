// The emulated module and radio, driven byte by byte from the boards' side.
#include "emulation/module_emule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/simulee/carte_simulee.h"
#include "board/simulee/ordonnanceur_simple.h"
#include "emulation/radio_emulee.h"
#include "emulation/voisins.h"

namespace {

constexpr int reveil = 0;
constexpr int mode_donnees = 2;
constexpr int reveil_materiel = 3;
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

// "D" dumps the module's own information, its address first, one line each in the order of the
// user's guide; the peer it is linked with while it is.
TEST_F(module_emule_test, d_donne_l_adresse_du_module_puis_son_nom_son_role_et_sa_liaison) {
    poste central(ordo, radio, "centrale", "001EC0D4E5F6", -60);
    poste pair(ordo, radio, "peripherique", "001ec0a1b2c3", -79);
    pair.carte.digital_write(reveil, 1);
    pair.lu_dans(millisecondes(10));
    pair.envoyer("D\r");
    EXPECT_EQ(pair.lu_dans(millisecondes(20)),
              "BTA=001EC0A1B2C3\r\nName=RN4020_B2C3\r\nRole=Peripheral\r\nConnected=no\r\n"
              "Bonded=no\r\nServer Service=00000000\r\n");

    central.mettre_en_role("92000000");
    pair.mettre_en_role("32000000");
    central.envoyer("E,0,001EC0A1B2C3\r");
    central.lu_dans(millisecondes(100));
    central.envoyer("d\r");
    EXPECT_EQ(central.lu_dans(millisecondes(20)),
              "BTA=001EC0D4E5F6\r\nName=RN4020_E5F6\r\nRole=Central\r\nConnected=001EC0A1B2C3,0\r\n"
              "Bonded=no\r\nServer Service=00000000\r\n");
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

// Both modules set up and linked as the installation's programs leave them.
struct liaison_etablie {
    explicit liaison_etablie(ordonnanceur_simple& ordo, radio_emulee& radio, bool manuel)
        : central(ordo, radio, "centrale", "001EC0D4E5F6", -60), pair(ordo, radio, "peripherique", "001EC0A1B2C3", -79) {
        if (manuel) {
            central.module.emuler_reveil_materiel();
            pair.module.emuler_reveil_materiel();
        }
        // The peripheral's program drives both wake lines high at start.
        pair.carte.pin_mode(reveil_materiel, 1);
        pair.carte.digital_write(reveil_materiel, 1);
        central.mettre_en_role("92000000");
        pair.mettre_en_role("32000000");
        central.envoyer("f\r");
        central.envoyer("x\r");
        central.envoyer("E,0,001EC0A1B2C3\r");
        central.lu_dans(millisecondes(300));
        pair.lu_dans(0);
    }
    poste central;
    poste pair;
};

// The peripheral's stop sequence: a low pulse on the wake line, then "k". Its hardware wake line
// stays high throughout, as the peripheral's program drives it.
TEST_F(module_emule_test, la_sequence_d_arret_du_pair_avec_le_reveil_materiel_haut) {
    const struct {
        const char* nom;
        bool manuel;
        const char* central_apres_impulsion;  // what the central's module prints meanwhile
        bool lie_apres_impulsion;
        const char* pair_apres_k;
        const char* central_apres_k;
    } cas[] = {
        // The emulation's plain wake line: the pulse puts the module to sleep, which ends the link;
        // the "k" then finds none.
        {"ligne_de_reveil_seule", false, "Connection End\r\n", false, "ERR\r\n", ""},
        // The manual's: the module does not sleep while its hardware wake line is high, so the
        // link outlives the pulse and the "k" ends it, at both ends.
        {"selon_le_manuel", true, "", true, "AOK\r\nConnection End\r\n", "Connection End\r\n"},
    };
    for (const auto& c : cas) {
        ordonnanceur_simple ordo_cas;
        radio_emulee radio_cas{ordo_cas};
        liaison_etablie l(ordo_cas, radio_cas, c.manuel);
        ASSERT_TRUE(radio_cas.lie(l.pair.module)) << c.nom;

        l.pair.carte.digital_write(reveil, 0);
        EXPECT_EQ(l.pair.lu_dans(secondes(1)), "END\r\n") << c.nom;
        EXPECT_EQ(l.central.lu_dans(0), c.central_apres_impulsion) << c.nom;
        EXPECT_EQ(radio_cas.lie(l.pair.module), c.lie_apres_impulsion) << c.nom;
        l.pair.carte.digital_write(reveil, 1);
        EXPECT_EQ(l.pair.lu_dans(secondes(1)), "CMD\r\n") << c.nom;

        l.pair.envoyer("k\r\n");
        EXPECT_EQ(l.pair.lu_dans(millisecondes(10)), c.pair_apres_k) << c.nom;
        EXPECT_EQ(l.central.lu_dans(0), c.central_apres_k) << c.nom;
        EXPECT_FALSE(radio_cas.lie(l.pair.module)) << c.nom;
        // Unlinked, awake, set up to advertise: it advertises again.
        EXPECT_TRUE(radio_cas.annonce(l.pair.module)) << c.nom;
    }
}

TEST_F(module_emule_test, selon_le_manuel_il_ne_dort_que_les_deux_lignes_basses_et_endormi_garde_son_air) {
    liaison_etablie l(ordo, radio, true);
    l.pair.carte.digital_write(reveil, 0);
    EXPECT_EQ(l.pair.lu_dans(millisecondes(10)), "END\r\n");
    l.pair.envoyer("zz\r");  // awake still: heard, refused
    EXPECT_EQ(l.pair.lu_dans(millisecondes(10)), "ERR\r\n");
    EXPECT_EQ(l.pair.module.etat(), etat_module::lie);

    l.pair.carte.digital_write(reveil_materiel, 0);  // both low: asleep, deaf and silent
    EXPECT_EQ(l.pair.module.etat(), etat_module::endormi);
    l.pair.envoyer("zz\r");
    EXPECT_EQ(l.pair.lu_dans(millisecondes(10)), "");
    EXPECT_TRUE(radio.lie(l.pair.module));  // its link goes on

    // The central ends the link: the sleeping module says nothing, and advertises again.
    l.central.envoyer("k\r");
    EXPECT_EQ(l.central.lu_dans(millisecondes(10)), "AOK\r\nConnection End\r\n");
    EXPECT_EQ(l.pair.lu_dans(0), "");
    EXPECT_TRUE(radio.annonce(l.pair.module));
    l.central.envoyer("f\r");
    EXPECT_EQ(l.central.lu_dans(millisecondes(100)), "AOK\r\n001EC0A1B2C3,0,-4F\r\n");

    // The hardware wake line alone does not wake it; the wake line does.
    l.pair.carte.digital_write(reveil_materiel, 1);
    EXPECT_EQ(l.pair.lu_dans(millisecondes(10)), "");
    l.pair.carte.digital_write(reveil, 1);
    EXPECT_EQ(l.pair.lu_dans(millisecondes(10)), "CMD\r\n");
    EXPECT_EQ(l.pair.module.etat(), etat_module::commande);
}

// UART flow control on with the CTS input left floating: the module hears, acts, and sends
// nothing. Without the flow-control bit it talks after its reboot as before.
TEST_F(module_emule_test, un_cts_flottant_fait_taire_le_module_des_que_le_controle_de_flux_est_en_marche) {
    const struct {
        const char* fonctions;
        const char* redemarre;  // at the reboot's end
        const char* scan;       // the answer to "f"
    } cas[] = {
        {"92000000", "", ""},                   // central, MLDP, flow control: the central's set-up
        {"90000000", "CMD\r\n", "AOK\r\n"},  // the same without flow control
    };
    for (const auto& c : cas) {
        ordonnanceur_simple ordo_cas;
        radio_emulee radio_cas{ordo_cas};
        poste p(ordo_cas, radio_cas, "centrale", "001EC0D4E5F6", -60);
        p.module.laisser_cts_flottant();
        p.carte.digital_write(reveil, 1);
        p.envoyer(std::string("sr,") + c.fonctions + "\r");
        p.envoyer("r,1\r");
        // Before the reboot the factory settings hold: no flow control, it talks.
        EXPECT_EQ(p.lu_dans(millisecondes(10)), "CMD\r\nAOK\r\nReboot\r\n") << c.fonctions;
        EXPECT_EQ(p.lu_dans(secondes(1)), c.redemarre) << c.fonctions;
        p.envoyer("f\r");
        EXPECT_EQ(p.lu_dans(millisecondes(100)), c.scan) << c.fonctions;
    }
}

TEST_F(module_emule_test, un_redemarrage_dure_ce_qu_on_lui_donne) {
    poste p(ordo, radio, "seul", "001EC0000001", -50);
    p.module.regler_redemarrage(millisecondes(3500));
    p.carte.digital_write(reveil, 1);
    p.lu_dans(millisecondes(10));
    const instant envoi = p.carte.maintenant();
    p.envoyer("r,1\r");
    EXPECT_EQ(p.lu_jusqu_a(envoi + 4 * octet + millisecondes(3500) - 1), "Reboot\r\n");
    EXPECT_EQ(p.lu_dans(millisecondes(10)), "CMD\r\n");
}

// The neighbours of a crowded flat on the same radio: each one's scan line, and what a connect
// to it gives, by kind.
TEST_F(module_emule_test, les_voisins_s_entendent_au_scan_et_aucun_n_ouvre_mldp) {
    poste central(ordo, radio, "centrale", "001EC0D4E5F6", -60);
    const voisinage voisins(radio, 6);
    central.mettre_en_role("92000000");
    central.envoyer("f\r");
    // Heard in the order of their discovery times: 20, 25, 28, 45, 55, 70 ms.
    EXPECT_EQ(central.lu_dans(millisecondes(100)),
              "AOK\r\n"
              "E4B8A3000003,0,,FEAA,-5B\r\n"             // balise: a service, no name
              "5C497D000001,0,-48\r\n"                   // téléviseur: its address alone
              "0C8B95000005,0,,FE0F,-4D\r\n"             // ampoule
              "6D2E91B00002,1,-3A\r\n"                   // téléphone, a random address
              "3F60E2000006,0,Enceinte salon,,-42\r\n"   // enceinte: a name, no service
              "7A1C44D00004,1,Montre Leo,180D,-55\r\n");  // montre: both, a random address
    central.envoyer("x\r");
    central.lu_dans(millisecondes(10));

    const struct {
        const char* connexion;
        const char* reponse;
        bool lie;
    } cas[] = {
        {"E,0,E4B8A3000003\r", "AOK\r\n", false},              // the beacon takes no link
        {"E,0,6D2E91B00002\r", "AOK\r\n", false},              // a public "E,0," misses a random address
        {"E,1,6D2E91B00002\r", "AOK\r\nConnected\r\n", true},  // the right type reaches it
        {"E,0,5C497D000001\r", "AOK\r\nConnected\r\n", true},  // the television takes the link
    };
    for (const auto& c : cas) {
        central.envoyer(c.connexion);
        EXPECT_EQ(central.lu_dans(secondes(1)), c.reponse) << litteral(c.connexion);
        EXPECT_EQ(radio.lie(central.module), c.lie) << litteral(c.connexion);
        if (c.lie) {
            // The central's data-mode line high asks for the channel: a neighbour has no MLDP.
            central.carte.digital_write(mode_donnees, 1);
            EXPECT_EQ(central.lu_dans(secondes(10)), "") << litteral(c.connexion);
            EXPECT_EQ(central.module.etat(), etat_module::lie);
            central.carte.digital_write(mode_donnees, 0);
            central.envoyer("k\r");
            EXPECT_EQ(central.lu_dans(millisecondes(10)), "AOK\r\nConnection End\r\n");
        }
    }
    // Unlinked, each one advertises again.
    for (const auto& v : voisins.voisins()) {
        EXPECT_TRUE(radio.annonce(*v)) << v->adresse();
    }
}

// "f" with the guide's scan interval and window, each 4 hexadecimal digits in 0.625 ms units from
// 0004 to 4000, the window no longer than the interval; anything else is refused and starts no scan.
TEST_F(module_emule_test, le_scan_prend_l_intervalle_et_la_fenetre_du_guide) {
    poste central(ordo, radio, "centrale", "001EC0D4E5F6", -60);
    poste pair(ordo, radio, "pair", "001EC0A1B2C3", -79);
    pair.mettre_en_role("32000000");
    central.mettre_en_role("92000000");
    const struct {
        const char* commande;
        bool accepte;
    } cas[] = {
        {"f\r", true},
        {"F\r", true},
        {"f,0258,0190\r", true},   // 375 ms, 250 ms
        {"f,0004,0004\r", true},   // 2.5 ms, the least
        {"f,4000,4000\r", true},   // 10.24 s, the most
        {"f,4001,0190\r", false},  // an interval past 10.24 s
        {"f,0258,0003\r", false},  // a window under 2.5 ms
        {"f,0190,0258\r", false},  // a window longer than the interval
        {"f,258,190\r", false},    // three digits
        {"f,0258\r", false},       // the window missing
        {"f,0258,019G\r", false},
        {"f,1\r", false},
    };
    for (const auto& c : cas) {
        central.envoyer(c.commande);
        const std::string attendu = c.accepte ? "AOK\r\n001EC0A1B2C3,0,-4F\r\n" : "ERR\r\n";
        EXPECT_EQ(central.lu_dans(millisecondes(100)), attendu) << litteral(c.commande);
        central.envoyer("x\r");
        EXPECT_EQ(central.lu_dans(millisecondes(10)), "AOK\r\n") << litteral(c.commande);
    }
}

// What the module's guide leaves to later modules of the family is not there: the white list
// commands of the RN4870 ("JA", "JC", "JD") are unknown to it, so the scan still reports everyone.
TEST_F(module_emule_test, les_commandes_de_liste_blanche_des_modules_suivants_sont_refusees) {
    poste central(ordo, radio, "centrale", "001EC0D4E5F6", -60);
    const voisinage voisins(radio, 1);
    central.mettre_en_role("92000000");
    for (const char* commande : {"ja,0,001EC0A1B2C3\r", "jd\r", "jc\r"}) {
        central.envoyer(commande);
        EXPECT_EQ(central.lu_dans(millisecondes(10)), "ERR\r\n") << litteral(commande);
    }
    central.envoyer("f\r");
    EXPECT_EQ(central.lu_dans(millisecondes(100)), "AOK\r\n5C497D000001,0,-48\r\n");
}

}  // namespace
