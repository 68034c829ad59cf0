// The air of a real house on the whole installation: neighbours heard before the peer, scans that
// fall between two advertising events, a floating CTS, the module's sleep as its manual has it,
// and the options that ask for them. The central program's dialogue is the same in every case:
// these show what it does with what it hears.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "scenario/options_pair.h"
#include "simulation/installation.h"

namespace {

const std::string probleme = "Problèmes de connexion\n";
const std::string resultat_sain = "21.5\t-79\t001EC0A1B2C3\n";
constexpr instant borne_unite = secondes(300);  // quento-centrale.service's TimeoutStartSec

struct course {
    std::unique_ptr<installation> simulee;
    bilan_installation bilan;
    std::string trace;
    std::string picture;
};

course executer(const scenario& s) {
    std::ostringstream trace;
    std::ostringstream image;
    auto simulee = std::make_unique<installation>(s);
    simulee->tracer(trace);
    simulee->dessiner(image, "essai");
    const bilan_installation bilan = simulee->executer();
    return {std::move(simulee), bilan, trace.str(), image.str()};
}

// A trace line without its time, as it reads from the board's name on.
bool montre(const std::string& trace, const std::string& ligne) {
    return trace.find(ligne + "\n") != std::string::npos;
}

std::size_t nombre(const std::string& texte, const std::string& motif) {
    std::size_t n = 0;
    for (std::size_t i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + 1)) {
        ++n;
    }
    return n;
}

std::string derniere_ligne(const std::string& texte) {
    const std::string sans_fin = texte.substr(0, texte.size() - 1);
    return sans_fin.substr(sans_fin.rfind('\n') + 1);
}

// --- Neighbours ---

TEST(air_test, un_voisin_entendu_avant_le_pair_prend_la_liaison_et_la_centrale_attend_mldp_jusqu_a_la_borne) {
    scenario s;
    s.voisins = 1;  // a television, heard 25 ms into the scan, before the peer's 30 ms
    s.duree_max = borne_unite;
    const course c = executer(s);

    EXPECT_EQ(c.bilan.fin, bilan_installation::issue::duree_atteinte);
    EXPECT_EQ(c.bilan.statut_processus(), statut_simulation::duree_atteinte);
    // One attempt, no connection problem, no result: a wait for "MLDP" that never ends.
    EXPECT_EQ(c.simulee->console_centrale().sortie(), "");
    EXPECT_EQ(c.simulee->console_centrale().erreur(), "");
    EXPECT_TRUE(montre(c.trace, "centrale     module emet       \"5C497D000001,0,-48\\r\\n\""));
    EXPECT_TRUE(montre(c.trace, "centrale     envoi             [5] \"E,0,5C497D000001\\r\""));
    EXPECT_TRUE(montre(c.trace, "centrale     module radio      liaison avec le voisin 5C497D000001 (téléviseur)"));
    EXPECT_TRUE(montre(c.trace, "centrale     module emet       \"Connected\\r\\n\""));
    EXPECT_FALSE(montre(c.trace, "centrale     module radio      canal MLDP ouvert"));
    EXPECT_EQ(nombre(c.trace, "centrale     envoi             [5] \"sb,4\\r\""), 1u);
    // The peer, set up and advertising, waits for a central that never comes.
    EXPECT_EQ(derniere_ligne(c.simulee->console_peripherique().sortie()), "attente de la connexion au module centrale");
    // The picture says who was heard and linked to.
    EXPECT_NE(c.picture.find("d'un voisin, +25 ms"), std::string::npos);
    EXPECT_NE(c.picture.find("liaison avec un voisin (téléviseur)"), std::string::npos);
}

TEST(air_test, d_une_graine_a_l_autre_le_premier_entendu_change_et_certaines_executions_lisent_le_pair) {
    int lues = 0;
    int bloquees = 0;
    for (std::uint32_t graine = 0; graine < 20; ++graine) {
        scenario s;
        s.voisins = 3;  // television 25 ms, phone 45 ms, beacon 20 ms; the peer 30 ms, each 50 to 150 %
        s.graine = graine;
        s.duree_max = borne_unite;
        const course c = executer(s);
        if (c.simulee->console_centrale().sortie() == resultat_sain) {
            ++lues;
            EXPECT_EQ(c.bilan.statut_processus(), 0) << graine;
        } else {
            ++bloquees;
            EXPECT_EQ(c.bilan.statut_processus(), statut_simulation::duree_atteinte) << graine;
            EXPECT_EQ(c.simulee->console_centrale().sortie(), "") << graine;
        }
    }
    // The next run's chance: some runs read the peer, others stay with a neighbour.
    EXPECT_GT(lues, 0);
    EXPECT_GT(bloquees, 0);
}

TEST(air_test, la_meme_graine_donne_les_memes_voisins_aux_memes_instants) {
    scenario s;
    s.voisins = 6;
    s.intervalle_annonce = millisecondes(100);
    s.graine = 11;
    s.duree_max = borne_unite;
    EXPECT_EQ(executer(s).trace, executer(s).trace);
}

TEST(air_test, sans_voisin_une_execution_saine_ne_change_pas) {
    scenario avec_zero;
    avec_zero.voisins = 0;
    EXPECT_EQ(executer(avec_zero).trace, executer(scenario{}).trace);
}

// --- Advertising events and missed scans ---

// The share of runs whose first attempt fails, over `graines` seeds.
int premieres_tentatives_manquees(instant intervalle, std::uint32_t graines) {
    int manquees = 0;
    for (std::uint32_t graine = 0; graine < graines; ++graine) {
        scenario s;
        s.intervalle_annonce = intervalle;
        s.graine = graine;
        s.limite_tentatives = 1;
        const course c = executer(s);
        if (c.bilan.fin == bilan_installation::issue::tentatives_epuisees) {
            ++manquees;
            EXPECT_EQ(c.simulee->console_centrale().erreur(), probleme) << graine;
        } else {
            EXPECT_EQ(c.simulee->console_centrale().sortie(), resultat_sain) << graine;
        }
    }
    return manquees;
}

TEST(air_test, un_scan_de_100_ms_manque_un_pair_qui_s_annonce_rarement) {
    // Every 20 ms: always heard. Every second: the 100 ms scan mostly falls between two events
    // (nine times in ten on average). The seeds are fixed: the counts are too.
    EXPECT_EQ(premieres_tentatives_manquees(millisecondes(20), 20), 0);
    EXPECT_GE(premieres_tentatives_manquees(secondes(1), 20), 14);
}

TEST(air_test, une_tentative_manquee_recommence_et_la_suivante_peut_lire_le_pair) {
    // A seed whose first scan misses the peer advertising every 500 ms, then finds it.
    for (std::uint32_t graine = 0; graine < 40; ++graine) {
        scenario s;
        s.intervalle_annonce = millisecondes(500);
        s.graine = graine;
        s.limite_tentatives = 3;
        const course c = executer(s);
        if (c.simulee->console_centrale().erreur() == probleme) {
            EXPECT_EQ(c.simulee->console_centrale().sortie(), resultat_sain);
            EXPECT_EQ(c.bilan.statut_processus(), 0);
            return;
        }
    }
    ADD_FAILURE() << "no seed of 40 missed the first scan and found the second";
}

TEST(air_test, sans_graine_le_pair_s_entend_a_son_premier_evenement_apres_le_debut_du_scan) {
    scenario s;
    s.intervalle_annonce = millisecondes(100);
    const course c = executer(s);
    EXPECT_EQ(c.simulee->console_centrale().sortie(), resultat_sain);
    // The peer advertises from 1.300348 s (its reboot's end) every 100 ms; the scan starts at
    // 3.600174 s, when "f\r" is through: the event of 3.600348 s is the one heard.
    EXPECT_TRUE(montre(c.trace, "   3.600348 s  centrale     module emet       \"001EC0A1B2C3,0,-4F\\r\\n\""));
}

// --- CTS ---

TEST(air_test, un_cts_flottant_fait_finir_chaque_tentative_en_probleme_de_connexion) {
    scenario s;
    s.cts_flottant = true;
    s.limite_tentatives = 3;
    const course c = executer(s);
    EXPECT_EQ(c.bilan.fin, bilan_installation::issue::tentatives_epuisees);
    EXPECT_EQ(c.simulee->console_centrale().sortie(), "");
    EXPECT_EQ(c.simulee->console_centrale().erreur(), probleme + probleme + probleme);
    // The first set-up is answered, the reboot announced; from then on nothing reaches the board.
    EXPECT_TRUE(montre(c.trace, "centrale     module emet       \"Reboot\\r\\n\""));
    EXPECT_TRUE(montre(c.trace, "centrale     module retenu     \"CMD\\r\\n\""));
    EXPECT_TRUE(montre(c.trace, "centrale     module retenu     \"001EC0A1B2C3,0,-4F\\r\\n\""));
    EXPECT_EQ(nombre(c.trace, "centrale     module emet"), 6u);  // "CMD", four "AOK", "Reboot"
    // Every read of every scan reply timed out: 23 a scan.
    EXPECT_EQ(nombre(c.trace, "centrale     lecture           [5] delai depasse"), 3u * 23u);
    EXPECT_NE(c.picture.find("✗ CMD\\r\\n (CTS)"), std::string::npos);
}

// --- The manual's sleep ---

TEST(air_test, avec_le_reveil_materiel_l_impulsion_d_arret_du_pair_ne_coupe_plus_la_liaison) {
    scenario manuel;
    manuel.reveil_materiel = true;
    const course avec = executer(manuel);
    const course sans = executer(scenario{});
    for (const course* c : {&avec, &sans}) {
        EXPECT_EQ(c->simulee->console_centrale().sortie(), resultat_sain);
        EXPECT_EQ(c->bilan.statut_processus(), 0);
        EXPECT_TRUE(montre(c->trace, "peripherique module emet       \"END\\r\\n\""));
        EXPECT_TRUE(montre(c->trace, "peripherique module emet       \"CMD\\r\\n\""));
    }
    EXPECT_EQ(avec.simulee->console_peripherique().sortie(), sans.simulee->console_peripherique().sortie());
    // The plain wake line: the pulse's sleep ends the link, the central's module says so.
    EXPECT_TRUE(montre(sans.trace, "centrale     module emet       \"Connection End\\r\\n\""));
    // Pin 3 held high: no sleep, the link outlives the pulse until the "k".
    EXPECT_FALSE(montre(avec.trace, "centrale     module emet       \"Connection End\\r\\n\""));
    EXPECT_FALSE(montre(avec.trace, "peripherique module radio      fin de liaison"));
}

// --- Timings ---

TEST(air_test, un_redemarrage_plus_long_que_la_pause_de_la_centrale_perd_son_scan) {
    scenario s;
    s.redemarrage = millisecondes(3500);  // the central waits 3 s after "r,1"
    s.limite_tentatives = 2;
    const course c = executer(s);
    EXPECT_EQ(c.bilan.fin, bilan_installation::issue::tentatives_epuisees);
    EXPECT_EQ(c.simulee->console_centrale().erreur(), probleme + probleme);
    EXPECT_TRUE(montre(c.trace, "centrale     module perdu      \"f\\r\""));
}

TEST(air_test, l_etablissement_et_la_latence_se_reglent) {
    scenario s;
    s.etablissement = millisecondes(400);
    s.latence = millisecondes(250);
    const course c = executer(s);
    EXPECT_EQ(c.simulee->console_centrale().sortie(), resultat_sain);
    // "E,0,..." at 3.800000 s is through at 3.801479 s; 400 ms later, the link.
    EXPECT_TRUE(montre(c.trace, "   4.201479 s  centrale     module radio      liaison avec 001EC0A1B2C3"));
}

// --- Their options ---

TEST(air_test, les_options_de_l_air_et_des_modules) {
    const struct {
        std::vector<std::string> arguments;
        bool valide;
    } cas[] = {
        {{"--voisins", "0"}, true},
        {{"--voisins", "100"}, true},
        {{"--voisins", "101"}, false},
        {{"--voisins", "-1"}, false},
        {{"--voisins", "trois"}, false},
        {{"--intervalle-annonce", "20ms"}, true},
        {{"--intervalle-annonce", "10.24s"}, true},
        {{"--intervalle-annonce", "19ms"}, false},
        {{"--intervalle-annonce", "10.25s"}, false},
        {{"--intervalle-annonce", "0"}, false},
        {{"--etablissement", "0"}, true},
        {{"--etablissement", "60s"}, true},
        {{"--etablissement", "61s"}, false},
        {{"--latence", "60s"}, true},
        {{"--latence", "1h"}, false},
        {{"--redemarrage", "10min"}, true},
        {{"--redemarrage", "601s"}, false},
        {{"--redemarrage", "vite"}, false},
    };
    for (const auto& c : cas) {
        scenario s;
        std::size_t i = 0;
        std::string erreur;
        const lecture_option lue = lire_option_pair(c.arguments, i, s, erreur);
        EXPECT_EQ(lue, c.valide ? lecture_option::lue : lecture_option::fausse) << c.arguments[0] << " " << c.arguments[1];
        if (!c.valide) {
            EXPECT_EQ(erreur, valeur_invalide(c.arguments[0], c.arguments[1]));
        }
    }

    scenario s;
    const std::vector<std::string> tout{"--voisins",        "4",   "--intervalle-annonce", "250ms",
                                        "--etablissement", "1s",  "--latence",            "2ms",
                                        "--redemarrage",   "2s",  "--cts-flottant",       "--reveil-materiel"};
    for (std::size_t i = 0; i < tout.size(); ++i) {
        std::string erreur;
        ASSERT_EQ(lire_option_pair(tout, i, s, erreur), lecture_option::lue) << tout[i];
    }
    EXPECT_EQ(s.voisins, 4u);
    EXPECT_EQ(s.intervalle_annonce, millisecondes(250));
    EXPECT_EQ(s.etablissement, secondes(1));
    EXPECT_EQ(s.latence, millisecondes(2));
    EXPECT_EQ(s.redemarrage, secondes(2));
    EXPECT_TRUE(s.cts_flottant);
    EXPECT_TRUE(s.reveil_materiel);

    const scenario defaut;
    EXPECT_EQ(defaut.voisins, 0u);
    EXPECT_FALSE(defaut.intervalle_annonce);
    EXPECT_EQ(defaut.etablissement, temps_liaison::etablissement);
    EXPECT_EQ(defaut.latence, temps_liaison::latence_radio);
    EXPECT_EQ(defaut.redemarrage, temps_liaison::redemarrage);
    EXPECT_FALSE(defaut.cts_flottant);
    EXPECT_FALSE(defaut.reveil_materiel);

    std::size_t i = 0;
    std::string erreur;
    EXPECT_EQ(lire_option_pair({"--voisins"}, i, s, erreur), lecture_option::fausse);
    EXPECT_EQ(erreur, valeur_manquante("--voisins"));
}

}  // namespace
