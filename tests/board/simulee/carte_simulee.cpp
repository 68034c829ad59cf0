// The simulated board is the instrument every other test reads: its clock, its port and its bus
// must behave exactly as stated.
#include <cerrno>
#include <limits>

#include "tests/banc.h"
#include "board/board.h"

using carte_simulee_test = banc;

TEST_F(carte_simulee_test, une_pause_avance_le_temps_virtuel_de_sa_duree) {
    delay(2500);
    delay(1);
    EXPECT_EQ(carte.maintenant(), millisecondes(2501));
}

TEST_F(carte_simulee_test, une_lecture_rend_l_octet_a_son_arrivee_dans_les_dix_secondes) {
    const int port = ouvrir_port();
    module.a(secondes(4), "A");
    module.a(secondes(14), "B");  // exactly ten seconds after the first byte: still in time
    EXPECT_EQ(serialGetchar(port), 'A');
    EXPECT_EQ(carte.maintenant(), secondes(4));
    EXPECT_EQ(serialGetchar(port), 'B');
    EXPECT_EQ(carte.maintenant(), secondes(14));
}

TEST_F(carte_simulee_test, un_port_muet_rend_moins_un_apres_dix_secondes) {
    const int port = ouvrir_port();
    module.a(secondes(10) + 1, "A");
    EXPECT_EQ(serialGetchar(port), -1);
    EXPECT_EQ(carte.maintenant(), secondes(10));
    EXPECT_EQ(serialGetchar(port), 'A');
    EXPECT_EQ(carte.maintenant(), secondes(10) + 1);
}

TEST_F(carte_simulee_test, l_octet_ff_recu_se_distingue_du_delai_depasse) {
    const int port = ouvrir_port();
    module.a(0, std::string(1, ff));
    EXPECT_EQ(serialGetchar(port), 0xFF);
    EXPECT_EQ(serialGetchar(port), -1);
}

TEST_F(carte_simulee_test, vider_perd_ce_qui_est_arrive_et_garde_ce_qui_arrivera) {
    const int port = ouvrir_port();
    module.a(millisecondes(50), "vieux");
    module.a(millisecondes(150), "neuf");
    delay(100);
    serialFlush(port);
    EXPECT_EQ(carte.entrees(genre_entree::vidage).at(0).valeur, 5);
    EXPECT_EQ(serialGetchar(port), 'n');
    EXPECT_EQ(carte.maintenant(), millisecondes(150));
}

TEST_F(carte_simulee_test, les_octets_arrives_port_ferme_sont_perdus) {
    module.a(millisecondes(10), "perdu");
    delay(20);
    const int port = ouvrir_port();
    EXPECT_EQ(carte.octets_en_attente(), 0u);
    serialClose(port);
}

TEST_F(carte_simulee_test, les_envois_sont_notes_avec_leur_heure_et_transmis_au_module) {
    const int port = ouvrir_port();
    module.quand_recu("ping", millisecondes(3), "pong");
    delay(7);
    serialPuts(port, "ping\r");
    EXPECT_EQ(envois(), (std::vector<envoi_date>{{millisecondes(7), "ping\r"}}));
    EXPECT_EQ(serialGetchar(port), 'p');
    EXPECT_EQ(carte.maintenant(), millisecondes(10));
}

TEST_F(carte_simulee_test, les_lignes_gpio_sont_notees_avec_leur_heure) {
    pinMode(2, 1);
    delay(5);
    digitalWrite(2, 1);
    EXPECT_EQ(carte.mode(2), 1);
    EXPECT_EQ(carte.niveau(2), 1);
    EXPECT_EQ(carte.niveau(0), -1);
    const auto niveaux = carte.entrees(genre_entree::niveau_broche);
    ASSERT_EQ(niveaux.size(), 1u);
    EXPECT_EQ(niveaux[0].quand, millisecondes(5));
}

// Sees the board's lines as a module wired to them would.
struct lignes_vues : module_serie {
    void recu(std::string_view) override {}
    void ligne(int broche, int niveau) override { vues.emplace_back(broche, niveau); }
    std::vector<std::pair<int, int>> vues;
};

TEST_F(carte_simulee_test, une_broche_qui_n_est_pas_une_sortie_refuse_l_ecriture) {
    lignes_vues module_lignes;
    carte.brancher_module(&module_lignes);
    digitalWrite(0, 1);  // never given a mode
    pinMode(3, 0);
    digitalWrite(3, 1);  // an input
    EXPECT_EQ(carte.niveau(0), -1);
    EXPECT_EQ(carte.niveau(3), -1);
    EXPECT_TRUE(module_lignes.vues.empty());
    const auto niveaux = carte.entrees(genre_entree::niveau_broche);
    ASSERT_EQ(niveaux.size(), 2u);
    EXPECT_EQ(decrire_sans_heure(niveaux[0]), "niveau            broche 0 niveau 1 (refuse)");
    EXPECT_EQ(niveaux[1].resultat, -1);
    // Once an output, the same write drives the line.
    pinMode(3, 1);
    digitalWrite(3, 1);
    EXPECT_EQ(carte.niveau(3), 1);
    EXPECT_EQ(decrire_sans_heure(carte.entrees(genre_entree::niveau_broche).back()),
              "niveau            broche 3 niveau 1");
    EXPECT_EQ(module_lignes.vues, (std::vector<std::pair<int, int>>{{3, 1}}));
    carte.brancher_module(&module);
}

TEST_F(carte_simulee_test, les_descripteurs_sont_les_plus_petits_libres_et_rendus) {
    const int a = wiringPiI2CSetup(adresse_horloge);
    const int b = ouvrir_port();
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    liberation_i2c(a);
    EXPECT_EQ(wiringPiI2CSetup(adresse_capteur), 3);
    EXPECT_EQ(carte.descripteurs_ouverts(), 2u);
}

TEST_F(carte_simulee_test, le_bus_lit_et_ecrit_les_registres_du_peripherique) {
    const int h = wiringPiI2CSetup(adresse_horloge);
    EXPECT_EQ(wiringPiI2CWriteReg8(h, 4, 0x31), 0);
    EXPECT_EQ(wiringPiI2CReadReg8(h, 4), 0x31);
    EXPECT_EQ(horloge->contenu()[4], 0x31);
    EXPECT_EQ(wiringPiI2CReadReg8(h, 7), -1);  // beyond the seven time registers
}

TEST_F(carte_simulee_test, un_peripherique_absent_s_ouvre_mais_ne_repond_pas) {
    carte.debrancher_i2c(adresse_horloge);
    const int h = wiringPiI2CSetup(adresse_horloge);
    EXPECT_GE(h, 0);
    errno = 0;
    EXPECT_EQ(wiringPiI2CReadReg8(h, 0), -1);
    EXPECT_EQ(errno, EREMOTEIO);
    EXPECT_EQ(wiringPiI2CWriteReg8(h, 0, 1), -1);
    EXPECT_EQ(wiringPiI2CReadReg16(h, 0), -1);
}

TEST_F(carte_simulee_test, les_pannes_injectees_rendent_moins_un_et_errno) {
    carte.echec_wiringpi(EACCES);
    carte.echec_ouverture_i2c(adresse_capteur, ENOENT);
    carte.echec_port_serie(EBUSY);
    carte.echec_lectures_i2c(adresse_horloge);

    errno = 0;
    EXPECT_EQ(wiringPiSetup(), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(wiringPiI2CSetup(adresse_capteur), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(ouvrir_port(), -1);
    EXPECT_EQ(errno, EBUSY);
    const int h = wiringPiI2CSetup(adresse_horloge);
    EXPECT_EQ(wiringPiI2CReadReg8(h, 0), -1);
    EXPECT_EQ(carte.descripteurs_ouverts(), 1u);
}

TEST_F(carte_simulee_test, une_adresse_i2c_hors_des_sept_bits_est_refusee) {
    for (const int adresse : {-1, 0x80, 0x168}) {
        errno = 0;
        EXPECT_EQ(wiringPiI2CSetup(adresse), -1) << adresse;
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(carte.descripteurs_ouverts(), 0u);
}

TEST_F(carte_simulee_test, un_autre_port_que_celui_du_module_n_existe_pas) {
    errno = 0;
    EXPECT_EQ(serialOpen("/dev/ttyUSB0", 115200), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(carte_simulee_test, l_heure_systeme_suit_le_temps_virtuel) {
    carte.regler_heure_depart(1000);
    delay(2999);
    EXPECT_EQ(heure_systeme(), 1002);
}

TEST_F(carte_simulee_test, l_heure_systeme_s_arrete_au_bout_de_time_t) {
    carte.regler_heure_depart(std::numeric_limits<std::time_t>::max() - 1);
    delay(1000);
    EXPECT_EQ(heure_systeme(), std::numeric_limits<std::time_t>::max());
    delay(5000);
    EXPECT_EQ(heure_systeme(), std::numeric_limits<std::time_t>::max());
}

TEST(ordonnanceur_simple_test, les_evenements_d_un_meme_instant_suivent_leur_ordre) {
    ordonnanceur_simple ordo;
    std::string ordre;
    ordo.planifier(10, [&] { ordre += 'b'; });
    ordo.planifier(5, [&] { ordre += 'a'; });
    ordo.planifier(10, [&] { ordre += 'c'; });
    ordo.avancer_jusqu_a(10);
    EXPECT_EQ(ordre, "abc");
    EXPECT_EQ(ordo.maintenant(), 10);
}

TEST(journal_test, un_litteral_montre_chaque_octet) {
    EXPECT_EQ(litteral(std::string("E,0,\r\n\t\"\\\xFF\x01", 11)), "E,0,\\r\\n\\t\\\"\\\\\\xFF\\x01");
}
