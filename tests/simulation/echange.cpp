// The whole installation, end to end: the central program on one simulated board, the
// peripheral node's program on the other, their modules linked by the emulated radio.
#include "simulation/installation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string probleme = "Problèmes de connexion\n";
constexpr instant octet = 87;  // one byte on a UART at 115200 baud

struct execution {
    std::unique_ptr<installation> simulee;
    bilan_installation bilan;
};

execution executer(const scenario& s, std::ostream* trace = nullptr) {
    auto simulee = std::make_unique<installation>(s);
    if (trace != nullptr) {
        simulee->tracer(*trace);
    }
    const bilan_installation bilan = simulee->executer();
    return {std::move(simulee), bilan};
}

std::string repete(const std::string& texte, int fois) {
    std::string resultat;
    for (int i = 0; i < fois; ++i) {
        resultat += texte;
    }
    return resultat;
}

// The results of the `nombre` reads after the `rang`-th time the board sent `texte`.
std::vector<int> lectures_apres(const carte_simulee& carte, const std::string& texte, std::size_t nombre,
                                int rang = 1) {
    std::vector<int> lues;
    bool apres = false;
    for (const auto& e : carte.journal()) {
        if (e.genre == genre_entree::envoi && e.texte == texte && --rang == 0) {
            apres = true;
        } else if (apres && e.genre == genre_entree::lecture && lues.size() < nombre) {
            lues.push_back(e.resultat);
        }
    }
    return lues;
}

std::vector<int> octets(const std::string& texte) { return std::vector<int>(texte.begin(), texte.end()); }

int nombre_envois(const carte_simulee& carte, const std::string& texte) {
    int n = 0;
    for (const auto& e : carte.entrees(genre_entree::envoi)) {
        n += e.texte == texte ? 1 : 0;
    }
    return n;
}

const std::string console_pair_sain = "reboot\n"
                                      "reboot effectuer\n"
                                      "attente de la connexion au module centrale\n"
                                      "Connecté au module centrale\n"
                                      "MLDP actif\n" +
                                      std::string(24, '\xFF') +  // nothing follows "deco": 24 time-outs
                                      "\nMLDP désactivé\n"
                                      "Arret du module\n"
                                      "Terminer\n";

TEST(installation_test, un_echange_sain_donne_la_ligne_de_resultat_et_la_console_entiere_du_pair) {
    const auto [simulee, bilan] = executer(scenario{});

    EXPECT_EQ(bilan.fin, bilan_installation::issue::terminee);
    EXPECT_EQ(bilan.statut_processus(), 0);
    EXPECT_EQ(simulee->console_centrale().sortie(), "21.5\t-79\t001EC0A1B2C3\n");
    EXPECT_EQ(simulee->console_centrale().erreur(), "");
    EXPECT_EQ(simulee->console_peripherique().sortie(), console_pair_sain);
    EXPECT_EQ(simulee->console_peripherique().erreur(), "");
    EXPECT_EQ(bilan.statut_peripherique, 0);
    EXPECT_EQ(bilan.programmes_abandonnes, 0u);

    // The scan reply as the central reads it: "AOK\r\n", the address, ",0,", the RSSI.
    EXPECT_EQ(lectures_apres(simulee->carte_centrale(), "x\r", 23), octets("AOK\r\n001EC0A1B2C3,0,-4F"));
    // The six bytes after "MLDP": the line end of the status, then the payload's first four.
    EXPECT_EQ(lectures_apres(simulee->carte_centrale(), "E,0,001EC0A1B2C3\r", 33),
              octets("\r\nAOK\r\nAOK\r\nConnected\r\nMLDP\r\n21.5"));
    EXPECT_EQ(simulee->carte_centrale().port_ouvert(), false);
    EXPECT_EQ(simulee->carte_peripherique()->entrees(genre_entree::envoi).back().texte, "k\r\n");
}

struct cas_pair {
    const char* nom;
    std::string adresse;
    int signal;
    double temperature;
    std::string ligne;
};

void PrintTo(const cas_pair& c, std::ostream* os) { *os << c.nom; }

class pairs_divers_exemple_test : public testing::TestWithParam<cas_pair> {};

TEST_P(pairs_divers_exemple_test, la_ligne_montre_la_charge_le_signal_et_l_adresse_du_pair) {
    scenario s;
    s.adresse_pair = GetParam().adresse;
    s.signal_pair = GetParam().signal;
    s.temperature_pair = GetParam().temperature;
    const auto [simulee, bilan] = executer(s);
    EXPECT_EQ(bilan.statut_processus(), 0);
    EXPECT_EQ(simulee->console_centrale().sortie(), GetParam().ligne);
}

INSTANTIATE_TEST_SUITE_P(
    pairs, pairs_divers_exemple_test,
    testing::Values(cas_pair{"negatif_et_signal_fort", "0123456789AB", -10, -3.25, "-3.2\t-10\t0123456789AB\n"},
                    cas_pair{"minuscules_lues_en_majuscules", "abcdef012345", -255, 100.0, "100.\t-255\tABCDEF012345\n"},
                    cas_pair{"signal_nul", "001EC0A1B2C3", 0, 0.0, "0.00\t0\t001EC0A1B2C3\n"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(installation_test, un_pair_en_retard_coute_des_tentatives_puis_l_echange_reussit) {
    scenario s;
    s.retard_pair = secondes(200);  // two failed attempts of 133.8 s before it advertises
    const auto [simulee, bilan] = executer(s);

    EXPECT_EQ(bilan.statut_processus(), 0);
    EXPECT_EQ(simulee->console_centrale().erreur(), repete(probleme, 2));
    EXPECT_EQ(simulee->console_centrale().sortie(), "21.5\t-79\t001EC0A1B2C3\n");
    EXPECT_EQ(simulee->console_peripherique().sortie(), console_pair_sain);
    // The failed attempts read the two answers "AOK", then nothing: a time-out inside the address.
    std::vector<int> attendu = octets("AOK\r\nAOK\r\n");
    attendu.resize(23, -1);
    EXPECT_EQ(lectures_apres(simulee->carte_centrale(), "x\r", 23, 1), attendu);
    EXPECT_EQ(nombre_envois(simulee->carte_centrale(), "sb,4\r"), 3);
}

TEST(installation_test, un_pair_muet_laisse_six_octets_dont_quatre_delais_depasses_montres_tels_quels) {
    scenario s;
    s.pair_muet = true;
    const auto [simulee, bilan] = executer(s);

    EXPECT_EQ(bilan.statut_processus(), 0);
    // "\r\n" of the module's status, then four time-outs kept as 0xFF; bytes 2 to 5 are shown.
    std::vector<int> attendu = octets("\r\nAOK\r\nAOK\r\nConnected\r\nMLDP\r\n");
    attendu.resize(attendu.size() + 4, -1);
    EXPECT_EQ(lectures_apres(simulee->carte_centrale(), "E,0,001EC0A1B2C3\r", 33), attendu);
    EXPECT_EQ(simulee->console_centrale().sortie(), std::string(4, '\xFF') + "\t-79\t001EC0A1B2C3\n");
    EXPECT_EQ(nombre_envois(simulee->carte_centrale(), "deco"), 1);
    EXPECT_EQ(simulee->console_peripherique().sortie(), console_pair_sain);
}

TEST(installation_test, sans_module_la_reponse_du_scan_est_faite_de_delais_depasses_et_la_tentative_recommence) {
    scenario s;
    s.module_central = false;
    s.limite_tentatives = 2;
    const auto [simulee, bilan] = executer(s);

    EXPECT_EQ(bilan.fin, bilan_installation::issue::tentatives_epuisees);
    EXPECT_EQ(bilan.statut_processus(), statut_simulation::tentatives_epuisees);
    EXPECT_EQ(simulee->console_centrale().sortie(), "");
    EXPECT_EQ(simulee->console_centrale().erreur(), repete(probleme, 2));
    for (int tentative = 1; tentative <= 2; ++tentative) {
        EXPECT_EQ(lectures_apres(simulee->carte_centrale(), "x\r", 23, tentative), std::vector<int>(23, -1));
    }
    // The flag came from the address: the connect command carries twelve 0xFF bytes.
    EXPECT_EQ(nombre_envois(simulee->carte_centrale(), "E,0," + std::string(12, '\xFF') + "\r"), 2);
    EXPECT_EQ(nombre_envois(simulee->carte_centrale(), "sr,92000000\r"), 2);
    EXPECT_EQ(simulee->carte_centrale().descripteurs_ouverts(), 0u);  // each attempt gave its handles back
    // Its peer waits for a link that never comes, and is left waiting when the run ends.
    EXPECT_EQ(bilan.programmes_abandonnes, 1u);
    EXPECT_EQ(bilan.duree, *bilan.fin_centrale + installation::delai_fin_pair);
}

TEST(installation_test, sans_pair_la_duree_virtuelle_borne_la_course) {
    scenario s;
    s.pair_present = false;
    s.duree_max = secondes(300);
    const auto [simulee, bilan] = executer(s);

    EXPECT_EQ(bilan.fin, bilan_installation::issue::duree_atteinte);
    EXPECT_EQ(bilan.statut_processus(), statut_simulation::duree_atteinte);
    EXPECT_EQ(bilan.duree, secondes(300));
    EXPECT_EQ(simulee->console_centrale().erreur(), repete(probleme, 2));
}

struct cas_panne {
    const char* nom;
    panne_centrale panne;
    std::string message;
};

void PrintTo(const cas_panne& c, std::ostream* os) { *os << c.nom; }

class panne_centrale_test : public testing::TestWithParam<cas_panne> {};

TEST_P(panne_centrale_test, le_programme_central_s_arrete_avec_le_statut_1) {
    scenario s;
    s.panne = GetParam().panne;
    const auto [simulee, bilan] = executer(s);
    EXPECT_EQ(bilan.fin, bilan_installation::issue::terminee);
    EXPECT_EQ(bilan.statut_processus(), 1);
    EXPECT_EQ(bilan.fin_centrale, 0);
    EXPECT_EQ(simulee->console_centrale().sortie(), "");
    EXPECT_EQ(simulee->console_centrale().erreur(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    pannes, panne_centrale_test,
    testing::Values(cas_panne{"horloge", panne_centrale::horloge, "Impossible de démarer l'I2C\n"},
                    cas_panne{"capteur", panne_centrale::capteur, "Impossible de démarer l'I2C\n"},
                    cas_panne{"wiringpi", panne_centrale::wiringpi,
                              std::string("Impossible de démarrer wirinPi. Erreur : ") + std::strerror(EACCES)},
                    cas_panne{"port", panne_centrale::port, std::string("Impossible d'ouvrir le port /dev/ttyAMA0. Erreur : ") +
                                                        std::strerror(ENOENT)}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(installation_test, le_transfert_de_date_regle_l_horloge_du_pair) {
    scenario s;
    s.echange = echange_installation::synchronisation;
    const auto [simulee, bilan] = executer(s);

    EXPECT_EQ(bilan.statut_processus(), 0);
    EXPECT_EQ(simulee->console_centrale().sortie(), "Synchronisation en cour\nSyncronisation terminée\n");
    EXPECT_EQ(simulee->console_peripherique().sortie(), "reboot\nreboot effectuer\nSynchronisation en cour\n");
    EXPECT_EQ(bilan.statut_peripherique, 0);
    // The central's date, Mon Sep  5 14:03:07 2016, went over the link in 24 characters...
    EXPECT_EQ(nombre_envois(simulee->carte_centrale(), "Mon Sep  5 14:03:07 2016"), 1);
    // ... and the peer's clock chip, which held Sat Jan  1 00:00:00 2000, holds it now.
    EXPECT_EQ(simulee->horloge_peripherique()->contenu(),
              (horloge_en_marche::registres{0x07, 0x03, 0x14, 0x01, 0x05, 0x09, 0x16}));
    EXPECT_EQ(simulee->carte_peripherique()->entrees(genre_entree::ecriture_registre).size(), 7u);
}

TEST(installation_test, un_meme_scenario_donne_deux_fois_la_meme_trace) {
    scenario en_retard;
    en_retard.retard_pair = secondes(150);
    scenario sans_module;
    sans_module.module_central = false;
    sans_module.limite_tentatives = 1;
    scenario synchronisation;
    synchronisation.echange = echange_installation::synchronisation;
    for (const scenario& s : {scenario{}, en_retard, sans_module, synchronisation}) {
        std::ostringstream premiere;
        std::ostringstream seconde;
        executer(s, &premiere);
        executer(s, &seconde);
        EXPECT_GT(premiere.str().size(), 1000u);
        EXPECT_EQ(premiere.str(), seconde.str());
    }
}

TEST(installation_test, la_duree_virtuelle_d_un_echange_sain_est_la_somme_des_pauses_et_des_transferts) {
    const auto [simulee, bilan] = executer(scenario{});

    // The central: its set-up (100 ms, four commands of 100 ms, the reboot's 3000 ms) and its scan
    // (100 ms, "f" 100 ms, "x" 100 ms), then "E,0,001EC0A1B2C3\r" to its module (17 bytes); the
    // link a moment later; "Connected\r\n" and the peer's bare "MLDP" to the peer (15 bytes); the
    // peer's 1000 ms; the payload to its module (9 bytes), over the radio, and its first four bytes
    // to the central (4 bytes); the central's 2000 ms before "deco".
    const instant pauses_centrale = millisecondes(100 + 4 * 100 + 3000 + 3 * 100 + 2000);
    const instant fin_centrale = pauses_centrale + 17 * octet + millisecondes(40) + 15 * octet + millisecondes(1000) +
                                 9 * octet + millisecondes(10) + 4 * octet;
    EXPECT_EQ(bilan.fin_centrale, fin_centrale);

    // The peer: "deco" to the central's module, over the radio and to the peer (4 + 4 bytes);
    // 24 read time-outs; its 1000 ms before lowering the line and the three steps of its stop.
    const instant fin_pair = fin_centrale + 4 * octet + millisecondes(10) + 4 * octet + 24 * secondes(10) +
                             millisecondes(1000 + 3 * 1000);
    EXPECT_EQ(bilan.fin_peripherique, fin_pair);
    EXPECT_EQ(bilan.duree, fin_pair);
}

}  // namespace
