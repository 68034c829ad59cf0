// The runs read from export text as journalctl writes it: each outcome, the lines on the way,
// the end marker or the next run closing a run, a stream cut anywhere or started mid-run.
#include "journal/lecture_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banc/export_journal.h"

namespace {

constexpr std::int64_t t0 = 1766620800000000;  // 2025-12-25 00:00:00 UTC
constexpr std::int64_t quart = 15 * 60 * 1000000LL;
const std::string adresse = "001EC0A1B2C3";
const std::string ligne_lue = "21.5\t-79\t" + adresse;
const std::string fin_ok = "fin_execution resultat=success code=exited statut=0";
const std::string fin_panne = "fin_execution resultat=exit-code code=exited statut=1";
const std::string fin_borne = "fin_execution resultat=timeout code=killed statut=TERM";

std::string invocation(int n) {
    char texte[33];
    std::snprintf(texte, sizeof texte, "%032x", n + 0xa0000);
    return texte;
}

// Runs as lists of messages; each run n a quarter of an hour after the one before, its lines a
// few seconds apart.
struct run_ecrit {
    std::vector<std::string> messages;
};

std::string journal_de(const std::vector<run_ecrit>& runs) {
    std::string texte;
    std::uint64_t numero = 1;
    for (std::size_t n = 0; n < runs.size(); ++n) {
        for (std::size_t k = 0; k < runs[n].messages.size(); ++k) {
            entree_export e;
            e.instant_us = t0 + static_cast<std::int64_t>(n) * quart + static_cast<std::int64_t>(k) * 7000000;
            e.invocation = invocation(static_cast<int>(n));
            e.message = runs[n].messages[k];
            e.numero = numero++;
            texte += texte_export(e);
        }
    }
    return texte;
}

struct cas_execution {
    const char* nom;
    std::vector<std::string> messages;
    resultat_execution resultat;
    unsigned problemes;
    std::string charge;
    std::optional<double> temperature;
    std::optional<int> signal;
    std::string adresse;
    std::string message;
    std::string fin_service;
};

const std::string muet = "\xff\xff\xff\xff";
const std::string port = "Impossible d'ouvrir le port /dev/ttyAMA0. Erreur : No such file or directory";

const cas_execution cas[] = {
    {"lecture", {ligne_lue, fin_ok}, resultat_execution::lecture, 0, "21.5", 21.5, -79, adresse, "", "success"},
    {"problemes_puis_lecture",
     {"Problèmes de connexion", "Problèmes de connexion", ligne_lue, fin_ok},
     resultat_execution::lecture, 2, "21.5", 21.5, -79, adresse, "", "success"},
    {"echec_i2c", {"Impossible de démarer l'I2C", fin_panne}, resultat_execution::echec, 0, "", {}, {}, "",
     "Impossible de démarer l'I2C", "exit-code"},
    {"echec_port", {port, fin_panne}, resultat_execution::echec, 0, "", {}, {}, "", port, "exit-code"},
    {"echec_wiringpi", {"Impossible de démarrer wirinPi. Erreur : Permission denied", fin_panne},
     resultat_execution::echec, 0, "", {}, {}, "", "Impossible de démarrer wirinPi. Erreur : Permission denied",
     "exit-code"},
    {"interrompue_a_sa_borne", {"Problèmes de connexion", fin_borne}, resultat_execution::interrompue, 1, "", {}, {},
     "", "", "timeout"},
    {"interrompue_sans_ligne", {fin_borne}, resultat_execution::interrompue, 0, "", {}, {}, "", "", "timeout"},
    {"pair_muet", {muet + "\t0\t" + adresse, fin_ok}, resultat_execution::lecture, 0, muet, {}, 0, adresse, "",
     "success"},
    {"charge_texte", {"abcd\t-10\t" + adresse, fin_ok}, resultat_execution::lecture, 0, "abcd", {}, -10, adresse,
     "", "success"},
    {"charge_negative", {"-3.2\t-80\t" + adresse, fin_ok}, resultat_execution::lecture, 0, "-3.2", -3.2, -80,
     adresse, "", "success"},
    // A line feed among the payload's bytes: journald made two lines of the result line.
    {"charge_coupee", {"2", "1.\t-79\t" + adresse, fin_ok}, resultat_execution::lecture, 0, "2\n1.", {}, -79, adresse,
     "", "success"},
    // A tab in the payload: the fields are read from the right.
    {"charge_avec_tabulation", {"a\tb\t-79\t" + adresse, fin_ok}, resultat_execution::lecture, 0, "a\tb", {}, -79,
     adresse, "", "success"},
};

class execution_lue : public ::testing::TestWithParam<cas_execution> {};

TEST_P(execution_lue, resultat_et_champs) {
    const cas_execution& c = GetParam();
    const executions_lues lues = lire_executions(journal_de({{c.messages}}));
    ASSERT_EQ(lues.terminees.size(), 1u);
    EXPECT_FALSE(lues.en_cours);
    const execution& run = lues.terminees[0];
    EXPECT_EQ(run.resultat, c.resultat);
    EXPECT_EQ(run.problemes_connexion, c.problemes);
    EXPECT_EQ(run.charge, c.charge);
    EXPECT_EQ(run.temperature, c.temperature);
    EXPECT_EQ(run.signal, c.signal);
    EXPECT_EQ(run.adresse, c.adresse);
    EXPECT_EQ(run.message, c.message);
    EXPECT_EQ(run.fin_service, c.fin_service);
    EXPECT_TRUE(run.fin_vue);
    EXPECT_EQ(run.instant_us, t0);
    EXPECT_EQ(run.invocation, invocation(0));
    EXPECT_EQ(run.ordre.sequence, "5eb0c5e0f2b94b0c9a5e1d2c3b4a5f60");
    EXPECT_EQ(run.ordre.numero, 1u);
    // The cursor of the run's last entry, the marker: where a reader goes on from.
    EXPECT_EQ(run.curseur.substr(0, 39), "s=5eb0c5e0f2b94b0c9a5e1d2c3b4a5f60;i=" + std::to_string(c.messages.size()) + ";");
}

INSTANTIATE_TEST_SUITE_P(cas, execution_lue, ::testing::ValuesIn(cas),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(lecture_journal, le_run_suivant_clot_celui_sans_marque) {
    // The board lost its power mid-run: no marker; the next run closes it.
    const executions_lues lues = lire_executions(journal_de({{{"Problèmes de connexion"}}, {{ligne_lue, fin_ok}}}));
    ASSERT_EQ(lues.terminees.size(), 2u);
    EXPECT_EQ(lues.terminees[0].resultat, resultat_execution::interrompue);
    EXPECT_FALSE(lues.terminees[0].fin_vue);
    EXPECT_EQ(lues.terminees[0].problemes_connexion, 1u);
    EXPECT_EQ(lues.terminees[1].resultat, resultat_execution::lecture);
}

TEST(lecture_journal, le_dernier_run_sans_marque_est_en_cours) {
    const executions_lues lues = lire_executions(journal_de({{{ligne_lue, fin_ok}}, {{"Problèmes de connexion"}}}));
    ASSERT_EQ(lues.terminees.size(), 1u);
    ASSERT_TRUE(lues.en_cours);
    EXPECT_EQ(lues.en_cours->invocation, invocation(1));
    EXPECT_EQ(lues.en_cours->problemes_connexion, 1u);
    EXPECT_FALSE(lues.en_cours->fin_vue);
}

TEST(lecture_journal, un_flux_coupe_n_importe_ou_donne_les_memes_runs) {
    const std::string texte = journal_de({{{"Problèmes de connexion", ligne_lue, fin_ok}},
                                          {{muet + "\t0\t" + adresse, fin_ok}},
                                          {{port, fin_panne}}});
    const executions_lues entieres = lire_executions(texte);
    ASSERT_EQ(entieres.terminees.size(), 3u);
    for (const std::size_t morceau : {1u, 2u, 7u, 9u, 64u, 1000u}) {
        lecteur_executions lecteur;
        std::vector<execution> lues;
        for (std::size_t i = 0; i < texte.size(); i += morceau) {
            lecteur.lire(std::string_view(texte).substr(i, morceau));
            for (auto& run : lecteur.prendre_terminees()) {
                lues.push_back(std::move(run));
            }
        }
        lecteur.terminer();
        ASSERT_EQ(lues.size(), 3u) << "morceaux de " << morceau;
        for (std::size_t n = 0; n < 3; ++n) {
            EXPECT_EQ(lues[n].charge, entieres.terminees[n].charge) << morceau;
            EXPECT_EQ(lues[n].resultat, entieres.terminees[n].resultat) << morceau;
            EXPECT_EQ(lues[n].curseur, entieres.terminees[n].curseur) << morceau;
        }
        EXPECT_EQ(lecteur.en_cours(), nullptr);
    }
}

TEST(lecture_journal, un_flux_qui_commence_apres_le_debut_d_un_run) {
    // As after --after-cursor: the run's last entries only, then a whole run.
    std::string texte = journal_de({{{"Problèmes de connexion", ligne_lue, fin_ok}}, {{ligne_lue, fin_ok}}});
    const std::size_t deuxieme = texte.find("__CURSOR", 1);
    const executions_lues lues = lire_executions(std::string_view(texte).substr(deuxieme));
    ASSERT_EQ(lues.terminees.size(), 2u);
    EXPECT_EQ(lues.terminees[0].resultat, resultat_execution::lecture);
    EXPECT_EQ(lues.terminees[0].problemes_connexion, 0u);
    EXPECT_EQ(lues.terminees[0].instant_us, t0 + 7000000);
    EXPECT_EQ(lues.terminees[1].invocation, invocation(1));
}

TEST(lecture_journal, les_entrees_d_ailleurs_sont_ignorees) {
    entree_export journald;  // the namespace's journald about itself: no invocation
    journald.instant_us = t0;
    journald.message = "Journal started";
    journald.unite.clear();
    entree_export autre;  // another unit put in the same namespace by its owner
    autre.instant_us = t0;
    autre.invocation = invocation(7);
    autre.unite = "autre.service";
    autre.message = ligne_lue;
    const std::string texte = texte_export(journald) + texte_export(autre) + journal_de({{{ligne_lue, fin_ok}}});
    lecteur_executions lecteur;
    lecteur.lire(texte);
    lecteur.terminer();
    const auto runs = lecteur.prendre_terminees();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].invocation, invocation(0));
    EXPECT_EQ(lecteur.entrees(), 4u);
    EXPECT_EQ(lecteur.ignorees(), 2u);
}

TEST(lecture_journal, la_marque_de_fin_sans_invocation_clot_le_run_ouvert) {
    // journald filed the unit's marker once the run's control group was gone: no invocation,
    // the unit still named by the stream.
    std::string texte = journal_de({{{ligne_lue}}});
    entree_export marque;
    marque.instant_us = t0 + 8000000;
    marque.invocation.clear();
    marque.message = fin_ok;
    marque.commande = "echo";
    marque.numero = 5;
    entree_export ailleurs = marque;  // the same line from another boot: not this run's
    ailleurs.demarrage = "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f";
    ailleurs.numero = 4;
    entree_export autre_unite = marque;  // nor from another unit
    autre_unite.unite = "autre.service";
    autre_unite.numero = 3;
    texte += texte_export(autre_unite) + texte_export(ailleurs) + texte_export(marque);
    lecteur_executions lecteur;
    lecteur.lire(texte);
    lecteur.terminer();
    const auto runs = lecteur.prendre_terminees();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].fin_vue);
    EXPECT_EQ(runs[0].fin_service, "success");
    EXPECT_EQ(lecteur.ignorees(), 2u);
    EXPECT_EQ(lecteur.en_cours(), nullptr);
}

TEST(lecture_journal, une_marque_sans_invocation_ni_run_ouvert_est_un_run_a_elle_seule) {
    // A run stopped at its bound before it wrote anything: its marker is all of it, and journald
    // filed it without the invocation. It stays a row, between the runs before and after it.
    std::string texte = journal_de({{{ligne_lue, fin_ok}}});
    entree_export marque;
    marque.instant_us = t0 + quart;
    marque.invocation.clear();
    marque.message = fin_borne;
    marque.commande = "echo";
    marque.numero = 10;
    texte += texte_export(marque);
    entree_export suivante;
    suivante.instant_us = t0 + 2 * quart;
    suivante.invocation = invocation(2);
    suivante.message = ligne_lue;
    suivante.numero = 11;
    entree_export fin_suivante = suivante;
    fin_suivante.instant_us += 1000000;
    fin_suivante.message = fin_ok;
    fin_suivante.numero = 12;
    texte += texte_export(suivante) + texte_export(fin_suivante);
    lecteur_executions lecteur;
    lecteur.lire(texte);
    lecteur.terminer();
    const auto runs = lecteur.prendre_terminees();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].resultat, resultat_execution::lecture);
    EXPECT_TRUE(runs[1].fin_vue);
    EXPECT_EQ(runs[1].fin_service, "timeout");
    EXPECT_EQ(runs[1].resultat, resultat_execution::interrompue);
    EXPECT_EQ(runs[1].instant_us, t0 + quart);
    EXPECT_NE(runs[1].invocation, runs[0].invocation);
    EXPECT_EQ(runs[2].resultat, resultat_execution::lecture);
    EXPECT_EQ(runs[2].invocation, invocation(2));
    EXPECT_EQ(lecteur.ignorees(), 0u);
}

TEST(lecture_journal, une_ligne_tardive_rejoint_son_run) {
    // Standard error read after the marker: the run stays one row.
    std::string texte = journal_de({{{fin_borne}}});
    entree_export tardive;
    tardive.instant_us = t0 + 1;
    tardive.invocation = invocation(0);
    tardive.message = "Problèmes de connexion";
    tardive.numero = 9;
    texte += texte_export(tardive);
    const executions_lues lues = lire_executions(texte);
    ASSERT_EQ(lues.terminees.size(), 1u);
    EXPECT_EQ(lues.terminees[0].problemes_connexion, 1u);
    EXPECT_FALSE(lues.en_cours);
}

TEST(lecture_journal, pris_au_fil_de_l_eau_sauf_les_derniers) {
    // Ten runs, the first's late line after the second's end: taken as they go but the last two,
    // each run comes once, whole, in the journal's order, the late line in its own run.
    std::vector<run_ecrit> runs(10, run_ecrit{{ligne_lue, fin_ok}});
    std::string texte = journal_de({runs[0], runs[1]});
    entree_export tardive;
    tardive.instant_us = t0 + 1;
    tardive.invocation = invocation(0);
    tardive.message = "Problèmes de connexion";
    tardive.numero = 5;
    texte += texte_export(tardive);
    std::string suite = journal_de(runs);
    texte += suite.substr(suite.find("__CURSOR", suite.find(fin_ok, suite.find(fin_ok) + 1)));
    lecteur_executions lecteur;
    std::vector<execution> lues;
    for (std::size_t i = 0; i < texte.size(); i += 97) {
        lecteur.lire(std::string_view(texte).substr(i, 97));
        for (auto& run : lecteur.prendre_terminees_sauf(2)) {
            lues.push_back(std::move(run));
        }
    }
    lecteur.terminer();
    for (auto& run : lecteur.prendre_terminees()) {
        lues.push_back(std::move(run));
    }
    ASSERT_EQ(lues.size(), 10u);
    for (std::size_t n = 0; n < lues.size(); ++n) {
        EXPECT_EQ(lues[n].invocation, invocation(static_cast<int>(n))) << n;
        EXPECT_EQ(lues[n].resultat, resultat_execution::lecture) << n;
        EXPECT_EQ(lues[n].problemes_connexion, n == 0 ? 1u : 0u) << n;
    }
    EXPECT_EQ(lecteur.prendre_terminees_sauf(0).size(), 0u);
    EXPECT_EQ(lecteur.en_cours(), nullptr);
}

TEST(lecture_journal, une_entree_sans_sa_ligne_blanche_finale) {
    std::string texte = journal_de({{{ligne_lue, fin_ok}}});
    texte.pop_back();
    const executions_lues lues = lire_executions(texte);
    ASSERT_EQ(lues.terminees.size(), 1u);
    EXPECT_TRUE(lues.terminees[0].fin_vue);
}

TEST(lecture_journal, une_entree_tronquee_est_laissee) {
    std::string texte = journal_de({{{ligne_lue, fin_ok}}});
    texte.resize(texte.size() - 20);  // inside the marker's message
    lecteur_executions lecteur;
    lecteur.lire(texte);
    lecteur.terminer();
    EXPECT_TRUE(lecteur.prendre_terminees().empty());
    ASSERT_NE(lecteur.en_cours(), nullptr);
    EXPECT_EQ(lecteur.en_cours()->resultat, resultat_execution::lecture);
    EXPECT_EQ(lecteur.ignorees(), 1u);
}

struct cas_temperature {
    const char* charge;
    std::optional<double> valeur;
};

TEST(lecture_journal, temperature_de_la_charge) {
    const cas_temperature table[] = {
        {"21.5", 21.5}, {"-3.2", -3.2}, {"+4.0", 4.0}, {"0", 0.0}, {"25.", 25.0}, {".5", 0.5},
        {"", {}}, {"abcd", {}}, {"inf", {}}, {"nan", {}}, {"1e3", {}}, {" 21", {}}, {"-", {}},
        {".", {}}, {"2-1", {}}, {"\xff\xff\xff\xff", {}}, {"1.2.", {}},
    };
    for (const auto& c : table) {
        EXPECT_EQ(temperature_de(c.charge), c.valeur) << c.charge;
    }
}

TEST(lecture_journal, ordre_du_curseur) {
    const auto ordre = ordre_du_curseur("s=0123456789abcdef0123456789abcdef;i=1f;b=aa;m=3039;t=60a;x=39");
    ASSERT_TRUE(ordre);
    EXPECT_EQ(ordre->sequence, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(ordre->numero, 31u);
    EXPECT_FALSE(ordre_du_curseur("b=aa;m=1"));
    EXPECT_FALSE(ordre_du_curseur("s=aa;i=zz"));
    EXPECT_FALSE(ordre_du_curseur(""));
}

TEST(lecture_journal, noms_des_resultats) {
    EXPECT_STREQ(nom_resultat(resultat_execution::lecture), "lecture");
    EXPECT_STREQ(nom_resultat(resultat_execution::echec), "échec");
    EXPECT_STREQ(nom_resultat(resultat_execution::interrompue), "interrompue");
}

}  // namespace

// A central with its peers listed: one result line a peer read, one line a peer missed.
namespace {

const std::string grenier = "D1E2F3A4B5C6";

TEST(lecture_journal, un_run_de_plusieurs_pairs_garde_chaque_lecture_dans_l_ordre) {
    const auto lues = lire_executions(journal_de({{{ligne_lue, "19.2\t-80\t" + grenier, "\r\n1\t-60\t" + adresse, fin_ok}}}));
    ASSERT_EQ(lues.terminees.size(), 1u);
    const execution& run = lues.terminees[0];
    EXPECT_EQ(run.resultat, resultat_execution::lecture);
    ASSERT_EQ(run.lectures.size(), 3u);
    EXPECT_EQ(run.lectures[0].adresse, adresse);
    EXPECT_EQ(run.lectures[0].temperature, 21.5);
    EXPECT_EQ(run.lectures[1].adresse, grenier);
    EXPECT_EQ(run.lectures[1].charge, "19.2");
    EXPECT_EQ(run.lectures[1].signal, -80);
    EXPECT_EQ(run.lectures[2].charge, "\r\n1");  // its own pieces, not the line before
    // The run's own fields stay those of its first line.
    EXPECT_EQ(run.charge, "21.5");
    EXPECT_EQ(run.adresse, adresse);
    EXPECT_EQ(run.signal, -79);
    EXPECT_EQ(run.pairs_manques, 0u);
}

TEST(lecture_journal, un_run_partiel_compte_ses_pairs_manques) {
    const std::string fin_partielle = "fin_execution resultat=exit-code code=exited statut=4";
    const auto lues = lire_executions(journal_de({{{"Pair " + adresse + " (salon) : non entendu",
                                                    "19.2\t-80\t" + grenier,
                                                    "Pair 5C0A11223344 : connecté, mais aucune donnée reçue",
                                                    fin_partielle}}}));
    ASSERT_EQ(lues.terminees.size(), 1u);
    const execution& run = lues.terminees[0];
    EXPECT_EQ(run.resultat, resultat_execution::lecture);
    EXPECT_EQ(run.pairs_manques, 2u);
    EXPECT_EQ(run.manques, (std::vector<std::string>{"Pair " + adresse + " (salon) : non entendu",
                                                     "Pair 5C0A11223344 : connecté, mais aucune donnée reçue"}));
    ASSERT_EQ(run.lectures.size(), 1u);
    EXPECT_EQ(run.adresse, grenier);
    EXPECT_EQ(run.fin_service, "exit-code");
    EXPECT_EQ(run.problemes_connexion, 0u);
}

TEST(lecture_journal, un_run_sans_aucun_pair_lu_recommence_comme_sans_configuration) {
    const auto lues = lire_executions(journal_de(
        {{{"Pair " + adresse + " (salon) : non entendu", "Problèmes de connexion", ligne_lue, fin_ok}}}));
    ASSERT_EQ(lues.terminees.size(), 1u);
    EXPECT_EQ(lues.terminees[0].problemes_connexion, 1u);
    EXPECT_EQ(lues.terminees[0].pairs_manques, 1u);
    EXPECT_EQ(lues.terminees[0].lectures.size(), 1u);
}

}  // namespace
