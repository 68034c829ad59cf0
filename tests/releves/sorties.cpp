// What quento-releves writes of the runs: bytes made text, CSV fields, the picture's series and
// gaps, the freshness check's line.
#include "releves/sorties.h"

#include <gtest/gtest.h>

#include <sstream>

#include "releves/graphique_svg.h"

namespace {

struct cas_echappe {
    const char* octets;
    std::size_t taille;
    const char* texte;
};

TEST(sorties, octets_faits_texte) {
    const cas_echappe table[] = {
        {"21.5", 4, "21.5"},
        {"\xff\xff\xff\xff", 4, "\\xFF\\xFF\\xFF\\xFF"},        // a silent peer
        {"d\xc3\xa9j\xc3\xa0", 6, "déjà"},                      // UTF-8 stays
        {"a\\b", 3, "a\\\\b"},                                  // the escape itself
        {"\r\n\t\x7f", 4, "\\x0D\\x0A\\x09\\x7F"},              // control bytes
        {"\xc3", 1, "\\xC3"},                                   // a sequence cut short
        {"\xc0\xaf", 2, "\\xC0\\xAF"},                          // an overlong form
        {"a\0b", 3, "a\\x00b"},
    };
    for (const auto& c : table) {
        EXPECT_EQ(texte_echappe(std::string_view(c.octets, c.taille)), c.texte) << c.texte;
    }
}

execution lecture(std::int64_t t, double temperature, const std::string& adresse = "001EC0A1B2C3") {
    execution run;
    run.instant_us = t;
    run.resultat = resultat_execution::lecture;
    run.charge = std::to_string(temperature);
    run.temperature = temperature;
    run.signal = -79;
    run.adresse = adresse;
    return run;
}

constexpr std::int64_t quart = 15LL * 60 * 1000000;
constexpr std::int64_t t0 = 1767225600LL * 1000000;

std::size_t compte(const std::string& texte, const std::string& motif) {
    std::size_t n = 0;
    for (auto i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + 1)) {
        ++n;
    }
    return n;
}

TEST(sorties, csv_guillemets_et_champs_vides) {
    execution run;
    run.instant_us = 0;
    run.resultat = resultat_execution::echec;
    run.message = "a \"b\", c";
    std::string sortie;
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    ecrire_entete_csv(sortie);
    ajouter_csv(run, sortie);
    EXPECT_EQ(sortie, std::string(entete_csv) + "\r\n1970-01-01T00:00:00+00:00,échec,0,,,,,\"a \"\"b\"\", c\"\r\n");
}

TEST(sorties, image_sans_trait_au_travers_d_un_trou) {
    // Two stretches of readings two hours apart, one peer: two lines for the temperature and two
    // for the signal, the failed run marked once.
    std::vector<execution> runs;
    for (int n = 0; n < 8; ++n) {
        runs.push_back(lecture(t0 + n * quart, 20 + n * 0.1));
    }
    execution panne;
    panne.instant_us = t0 + 8 * quart;
    panne.resultat = resultat_execution::echec;
    runs.push_back(panne);
    for (int n = 16; n < 24; ++n) {
        runs.push_back(lecture(t0 + n * quart, 21 + n * 0.1));
    }
    const std::string svg = graphique_svg(runs);
    EXPECT_EQ(compte(svg, "<polyline"), 4u);
    EXPECT_EQ(compte(svg, "stroke=\"#c0392b\" stroke-width=\"1.5\""), 1u);
    EXPECT_EQ(compte(svg, "<script"), 0u);
    EXPECT_EQ(compte(svg, "href"), 0u);
}

execution sans_lecture(std::int64_t t, resultat_execution resultat) {
    execution run;
    run.instant_us = t;
    run.resultat = resultat;
    return run;
}

execution muette(std::int64_t t) {
    execution run = lecture(t, 0);
    run.charge = "\xff\xff\xff\xff";
    run.temperature.reset();
    return run;
}

struct cas_trou {
    const char* nom;
    std::vector<execution> runs;
    std::size_t lignes, points;  // polylines and lone dots, both panels
};

TEST(sorties, image_coupee_a_chaque_lecture_manquee) {
    // A peer's readings are joined only when no reading was missed between them: no failed or
    // interrupted run, no payload without a number (for the temperature), no gap in the
    // quarter-hours of the runs, even where the peer's own readings are far apart.
    constexpr std::int64_t jour = 96 * quart;
    const char* const p2 = "001EC0D4E5F6";
    const cas_trou table[] = {
        {"a failed run between two peers' readings",
         {lecture(t0, 20), lecture(t0 + quart, 20, p2), sans_lecture(t0 + 2 * quart, resultat_execution::echec),
          lecture(t0 + 3 * quart, 21), lecture(t0 + 4 * quart, 21, p2), lecture(t0 + 5 * quart, 22),
          lecture(t0 + 6 * quart, 22, p2)},
         4, 4},
        {"an interrupted run",
         {lecture(t0, 20), lecture(t0 + quart, 20, p2), sans_lecture(t0 + 2 * quart, resultat_execution::interrompue),
          lecture(t0 + 3 * quart, 21), lecture(t0 + 4 * quart, 21, p2), lecture(t0 + 5 * quart, 22),
          lecture(t0 + 6 * quart, 22, p2)},
         4, 4},
        {"a silent peer's payload: the temperature cut, the signal not",
         {lecture(t0, 20), muette(t0 + quart), lecture(t0 + 2 * quart, 21), lecture(t0 + 3 * quart, 22)}, 2, 1},
        {"two peers a month apart, a pair of runs each time",
         {lecture(t0, 20), lecture(t0 + quart, 20, p2), lecture(t0 + 30 * jour, 21),
          lecture(t0 + 30 * jour + quart, 21, p2), lecture(t0 + 60 * jour, 22), lecture(t0 + 60 * jour + quart, 22, p2),
          lecture(t0 + 90 * jour, 23), lecture(t0 + 90 * jour + quart, 23, p2)},
         0, 16},
        {"two peers in turn, nothing missed",
         {lecture(t0, 20), lecture(t0 + quart, 20, p2), lecture(t0 + 2 * quart, 21), lecture(t0 + 3 * quart, 21, p2),
          lecture(t0 + 4 * quart, 22), lecture(t0 + 5 * quart, 22, p2)},
         4, 0},
    };
    for (const auto& c : table) {
        const std::string svg = graphique_svg(c.runs);
        EXPECT_EQ(compte(svg, "<polyline"), c.lignes) << c.nom;
        EXPECT_EQ(compte(svg, "<circle"), c.points) << c.nom;
    }
}

TEST(sorties, image_d_une_annee_par_colonnes) {
    // Past a reading per two pixels: a band and a mean line per stretch, no line per reading;
    // two peers, two series, both in the legend.
    std::vector<execution> runs;
    for (int n = 0; n < 35040; ++n) {
        runs.push_back(lecture(t0 + n * quart, 10 + (n % 96) * 0.05, n % 3 == 2 ? "001EC0D4E5F6" : "001EC0A1B2C3"));
    }
    const std::string svg = graphique_svg(runs);
    EXPECT_EQ(compte(svg, "<polygon"), 4u);  // two peers, temperature and signal
    EXPECT_EQ(compte(svg, ">001EC0A1B2C3</text>"), 1u);
    EXPECT_EQ(compte(svg, ">001EC0D4E5F6</text>"), 1u);
    EXPECT_LT(svg.size(), 1000000u);
}

TEST(sorties, une_lecture_seule_est_un_point) {
    const std::string svg = graphique_svg({lecture(t0, 20)});
    EXPECT_EQ(compte(svg, "<circle"), 2u);
    EXPECT_EQ(compte(svg, "<polyline"), 0u);
    EXPECT_NE(graphique_svg({}).find(">aucune exécution</text>"), std::string::npos);
}

TEST(sorties, verifier_sans_lecture_ni_age) {
    const verification aucune = verifier(bilan_releves{}, 3600LL * 1000000, t0);
    EXPECT_FALSE(aucune.fraiche);
    EXPECT_EQ(aucune.ligne, "quento-releves : aucune lecture dans le journal\n");
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    bilan_releves une;
    une.ajouter(lecture(t0, 20));
    const verification jeune = verifier(une, 3600LL * 1000000, t0 + 600LL * 1000000);
    EXPECT_TRUE(jeune.fraiche);
    EXPECT_EQ(jeune.ligne, "quento-releves : dernière lecture le 2026-01-01 00:00:00 +0000 (il y a 10 min)\n");
    // The age said once.
    const verification vieille = verifier(une, 3600LL * 1000000, t0 + 7200LL * 1000000);
    EXPECT_FALSE(vieille.fraiche);
    EXPECT_EQ(vieille.ligne, "quento-releves : aucune lecture depuis 2 h 0 min, la dernière le 2026-01-01 00:00:00 "
                             "+0000\n");
}

}  // namespace
