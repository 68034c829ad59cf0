// quento-releves' picture: its series and gaps, read one by one or by columns of whole hours and
// days, the peers' colours, the strip of the runs without a reading, the scales, ticks and title.
#include "releves/graphique_svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t minute = 60LL * 1000000;
constexpr std::int64_t quart = 15 * minute;
constexpr std::int64_t jour = 96 * quart;
constexpr std::int64_t t0 = 1767225600LL * 1000000;  // 2026-01-01 00:00 UTC, a Thursday
const std::string pair_a = "001EC0A1B2C3";
const std::string pair_b = "001EC0D4E5F6";

class graphique : public ::testing::Test {
protected:
    // Dates in UTC unless a test says otherwise, and back to UTC for the tests after it.
    void SetUp() override { en_utc(); }
    void TearDown() override { en_utc(); }
    static void en_utc() {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
};

execution lecture(std::int64_t t, double temperature, const std::string& adresse = pair_a, int signal = -79) {
    execution run;
    run.instant_us = t;
    run.resultat = resultat_execution::lecture;
    run.charge = std::to_string(temperature);
    run.temperature = temperature;
    run.signal = signal;
    run.adresse = adresse;
    return run;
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

std::string dessiner(const std::vector<execution>& runs, std::optional<std::int64_t> depuis = std::nullopt,
                     std::optional<std::int64_t> jusqua = std::nullopt) {
    graphique_svg image(depuis, jusqua);
    for (const execution& run : runs) {
        image.ajouter(run);
    }
    std::ostringstream sortie;
    image.ecrire(sortie);
    return sortie.str();
}

std::size_t compte(const std::string& texte, const std::string& motif) {
    std::size_t n = 0;
    for (auto i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + 1)) {
        ++n;
    }
    return n;
}

// Quarter-hour readings of two peers in turn (the second every third run), a daily swing.
std::vector<execution> quarts(std::int64_t debut, std::int64_t combien) {
    std::vector<execution> runs;
    for (std::int64_t n = 0; n < combien; ++n) {
        runs.push_back(lecture(debut + n * quart, 10 + static_cast<double>(n % 96) * 0.05, n % 3 == 2 ? pair_b : pair_a));
    }
    return runs;
}

// The fill colour of a peer's legend square.
std::string couleur_legende(const std::string& svg, const std::string& adresse) {
    const std::smatch m = [&] {
        std::smatch r;
        std::regex_search(svg, r, std::regex("fill=\"(#[0-9a-f]{6})\"/>\n<text[^>]*>" + adresse + "</text>"));
        return r;
    }();
    return m.empty() ? "" : m[1].str();
}

TEST_F(graphique, sans_trait_au_travers_d_un_trou) {
    // Two stretches of readings two hours apart, one peer: two lines for the temperature and two
    // for the signal, the failed run marked once.
    std::vector<execution> runs;
    for (int n = 0; n < 8; ++n) {
        runs.push_back(lecture(t0 + n * quart, 20 + n * 0.1));
    }
    runs.push_back(sans_lecture(t0 + 8 * quart, resultat_execution::echec));
    for (int n = 16; n < 24; ++n) {
        runs.push_back(lecture(t0 + n * quart, 21 + n * 0.1));
    }
    const std::string svg = dessiner(runs);
    EXPECT_EQ(compte(svg, "<polyline"), 4u);
    EXPECT_EQ(compte(svg, "stroke=\"#c0392b\" stroke-width=\"1.5\""), 1u);
    EXPECT_EQ(compte(svg, "<script"), 0u);
    EXPECT_EQ(compte(svg, "href"), 0u);
}

struct cas_trou {
    const char* nom;
    std::vector<execution> runs;
    std::size_t lignes, points;  // polylines and lone dots, both panels
};

TEST_F(graphique, coupee_a_chaque_lecture_manquee) {
    // A peer's readings are joined only when no reading was missed between them: no failed or
    // interrupted run, no payload without a number (for the temperature), no gap in the
    // quarter-hours of the runs, even where the peer's own readings are far apart.
    const cas_trou table[] = {
        {"a failed run between two peers' readings",
         {lecture(t0, 20), lecture(t0 + quart, 20, pair_b), sans_lecture(t0 + 2 * quart, resultat_execution::echec),
          lecture(t0 + 3 * quart, 21), lecture(t0 + 4 * quart, 21, pair_b), lecture(t0 + 5 * quart, 22),
          lecture(t0 + 6 * quart, 22, pair_b)},
         4, 4},
        {"an interrupted run",
         {lecture(t0, 20), lecture(t0 + quart, 20, pair_b),
          sans_lecture(t0 + 2 * quart, resultat_execution::interrompue), lecture(t0 + 3 * quart, 21),
          lecture(t0 + 4 * quart, 21, pair_b), lecture(t0 + 5 * quart, 22), lecture(t0 + 6 * quart, 22, pair_b)},
         4, 4},
        {"a silent peer's payload: the temperature cut, the signal not",
         {lecture(t0, 20), muette(t0 + quart), lecture(t0 + 2 * quart, 21), lecture(t0 + 3 * quart, 22)}, 2, 1},
        {"a signal figure of 0 (a peer not heard): the signal cut, the temperature not",
         {lecture(t0, 20), lecture(t0 + quart, 20.5, pair_a, 0), lecture(t0 + 2 * quart, 21),
          lecture(t0 + 3 * quart, 22)},
         2, 1},
        {"two peers a month apart, a pair of runs each time",
         {lecture(t0, 20), lecture(t0 + quart, 20, pair_b), lecture(t0 + 30 * jour, 21),
          lecture(t0 + 30 * jour + quart, 21, pair_b), lecture(t0 + 60 * jour, 22),
          lecture(t0 + 60 * jour + quart, 22, pair_b), lecture(t0 + 90 * jour, 23),
          lecture(t0 + 90 * jour + quart, 23, pair_b)},
         0, 16},
        {"two peers in turn, nothing missed",
         {lecture(t0, 20), lecture(t0 + quart, 20, pair_b), lecture(t0 + 2 * quart, 21),
          lecture(t0 + 3 * quart, 21, pair_b), lecture(t0 + 4 * quart, 22), lecture(t0 + 5 * quart, 22, pair_b)},
         4, 0},
        {"a peer read every other run, one run missed between two of its readings",
         {lecture(t0, 20), lecture(t0 + quart, 20, pair_b), lecture(t0 + 2 * quart, 21), lecture(t0 + 4 * quart, 21),
          lecture(t0 + 5 * quart, 22, pair_b), lecture(t0 + 6 * quart, 22)},
         4, 4},
    };
    for (const auto& c : table) {
        const std::string svg = dessiner(c.runs);
        EXPECT_EQ(compte(svg, "<polyline"), c.lignes) << c.nom;
        EXPECT_EQ(compte(svg, "<circle"), c.points) << c.nom;
    }
}

TEST_F(graphique, une_lecture_seule_est_un_point) {
    const std::string svg = dessiner({lecture(t0, 20)});
    EXPECT_EQ(compte(svg, "<circle"), 2u);
    EXPECT_EQ(compte(svg, "<polyline"), 0u);
}

TEST_F(graphique, une_annee_par_jours_entiers) {
    // Past a reading per two pixels: columns of whole days (365 of them), per peer and panel a
    // band and a mean line through every day; the bands all drawn before any mean.
    const std::string svg = dessiner(quarts(t0, 365 * 96));
    EXPECT_EQ(compte(svg, "<polygon"), 4u);  // two peers, temperature and signal
    EXPECT_EQ(compte(svg, "<circle"), 0u);
    EXPECT_LT(svg.rfind("<polygon"), svg.find("<polyline"));
    const std::regex moyenne("<polyline fill=\"none\" stroke=\"#[0-9a-f]{6}\" stroke-width=\"1.5\" points=\"([^\"]*)\"");
    std::size_t moyennes = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), moyenne); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ(compte((*it)[1].str(), ","), 365u);
        ++moyennes;
    }
    EXPECT_EQ(moyennes, 4u);
    EXPECT_EQ(compte(svg, ">001EC0A1B2C3</text>"), 1u);
    EXPECT_EQ(compte(svg, ">001EC0D4E5F6</text>"), 1u);
    EXPECT_LT(svg.size(), 1000000u);
}

TEST_F(graphique, colonnes_d_heure_locale_aux_changements_d_heure) {
    // In Paris, ten days of quarter-hours across each change of summer time, drawn by columns of
    // whole local hours: the short and the long night leave no gap, one band a panel. Over the
    // year from 2026-01-01 00:00 UTC, the local days: 366, the last one its first hour.
    ::setenv("TZ", "Europe/Paris", 1);
    ::tzset();
    for (const std::int64_t debut : {1774310400LL * 1000000, 1792454400LL * 1000000}) {  // 2026-03-24, 2026-10-20 UTC
        std::vector<execution> runs;
        for (std::int64_t n = 0; n < 10 * 96; ++n) {
            runs.push_back(lecture(debut + n * quart, 10 + static_cast<double>(n % 96) * 0.05));
        }
        const std::string svg = dessiner(runs);
        EXPECT_EQ(compte(svg, "<polygon"), 2u) << debut;
        EXPECT_EQ(compte(svg, "fill-opacity=\"0.5\""), 0u) << debut;
    }
    const std::string annee = dessiner(quarts(t0, 365 * 96));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(annee, m, std::regex("stroke-width=\"1.5\" points=\"([^\"]*)\"")));
    EXPECT_EQ(compte(m[1].str(), ","), 366u);
    EXPECT_EQ(compte(annee, "<polygon"), 4u);
}

struct cas_colonnes {
    const char* nom;
    std::int64_t quarts;
    std::size_t points_moyenne;  // columns of one peer's mean line
};

TEST_F(graphique, colonnes_choisies_par_la_fenetre) {
    // The fewest whole hours that give a column two pixels: a month in 2 h, 10 days in hours.
    const cas_colonnes table[] = {
        {"30 days: columns of 2 hours", 30 * 96, 360},
        {"10 days: columns of an hour", 10 * 96, 240},
        {"90 days: columns of 6 hours", 90 * 96, 360},
    };
    for (const auto& c : table) {
        const std::string svg = dessiner(quarts(t0, c.quarts));
        std::smatch m;
        ASSERT_TRUE(std::regex_search(svg, m, std::regex("stroke-width=\"1.5\" points=\"([^\"]*)\""))) << c.nom;
        EXPECT_EQ(compte(m[1].str(), ","), c.points_moyenne) << c.nom;
    }
}

TEST_F(graphique, une_colonne_seule_se_voit) {
    // A month of one peer drawn by columns, and the other read once: its reading is a bar three
    // pixels wide at least, half opaque, with its mean across it.
    std::vector<execution> runs;
    for (std::int64_t n = 0; n < 30 * 96; ++n) {
        runs.push_back(lecture(t0 + n * quart, 10 + static_cast<double>(n % 96) * 0.05));
    }
    runs.push_back(lecture(t0 + 15 * jour + 7 * minute, 14, pair_b, -61));
    const std::string svg = dessiner(runs);
    const std::string couleur = couleur_legende(svg, pair_b);
    ASSERT_FALSE(couleur.empty());
    const std::regex barre("<rect x=\"[0-9.]+\" y=\"[0-9.]+\" width=\"([0-9.]+)\" height=\"[0-9.]+\" fill=\"" + couleur +
                           "\" fill-opacity=\"0.5\"/>");
    std::size_t barres = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), barre); it != std::sregex_iterator(); ++it) {
        EXPECT_GE(std::stod((*it)[1].str()), 3.0);
        ++barres;
    }
    EXPECT_EQ(barres, 2u);  // temperature and signal
    EXPECT_EQ(compte(svg, "stroke=\"" + couleur + "\" stroke-width=\"1.5\"/>"), 2u);  // its two means
}

TEST_F(graphique, un_pair_garde_sa_couleur) {
    // From its address: the same whichever peer comes first and whoever else is in the picture;
    // two peers of one picture never share one.
    const std::string ab = dessiner({lecture(t0, 20, pair_a), lecture(t0 + quart, 21, pair_b)});
    const std::string ba = dessiner({lecture(t0, 21, pair_b), lecture(t0 + quart, 20, pair_a)});
    const std::string b = dessiner({lecture(t0, 21, pair_b)});
    EXPECT_EQ(couleur_legende(ab, pair_a), couleur_legende(ba, pair_a));
    EXPECT_EQ(couleur_legende(ab, pair_b), couleur_legende(ba, pair_b));
    EXPECT_EQ(couleur_legende(ab, pair_b), couleur_legende(b, pair_b));
    EXPECT_NE(couleur_legende(ab, pair_a), couleur_legende(ab, pair_b));
    std::vector<execution> huit;
    for (int i = 0; i < 8; ++i) {
        huit.push_back(lecture(t0 + i * quart, 20, "001EC0A1B2C" + std::to_string(i)));
    }
    const std::string tous = dessiner(huit);
    std::vector<std::string> couleurs;
    for (int i = 0; i < 8; ++i) {
        couleurs.push_back(couleur_legende(tous, "001EC0A1B2C" + std::to_string(i)));
    }
    std::sort(couleurs.begin(), couleurs.end());
    EXPECT_EQ(std::unique(couleurs.begin(), couleurs.end()), couleurs.end());
}

TEST_F(graphique, part_des_runs_sans_releve) {
    // By columns, the strip shows per column the share of runs without a reading, failed below,
    // interrupted above, at a scale that names its full height.
    std::vector<execution> runs = quarts(t0, 60 * 96);
    runs[10 * 96 + 5] = sans_lecture(runs[10 * 96 + 5].instant_us, resultat_execution::echec);
    runs[10 * 96 + 9] = sans_lecture(runs[10 * 96 + 9].instant_us, resultat_execution::interrompue);
    const std::string svg = dessiner(runs);
    EXPECT_NE(svg.find(">sans relevé</text>"), std::string::npos);
    // Both in one 3-hour column of 12 runs: 2 of 12, a strip of 20 pixels for 20 %.
    EXPECT_NE(svg.find(">≤ 20 % / 3 h</text>"), std::string::npos);
    EXPECT_EQ(compte(svg, "fill=\"#c0392b\""), 2u);  // its bar, and the legend's
    EXPECT_EQ(compte(svg, "fill=\"#7f8c8d\""), 2u);
    EXPECT_EQ(compte(svg, "height=\"8.3\" fill=\"#c0392b\""), 1u);
    EXPECT_EQ(compte(svg, "height=\"8.3\" fill=\"#7f8c8d\""), 1u);
    EXPECT_EQ(svg.find(">échecs</text>"), std::string::npos);
}

struct cas_vide {
    const char* nom;
    std::optional<std::int64_t> depuis, jusqua;
    const char* titre;
};

TEST_F(graphique, vide_dit_la_fenetre_demandee) {
    const cas_vide table[] = {
        {"no window", std::nullopt, std::nullopt, "Quento : aucun relevé dans le journal"},
        {"a week", t0, t0 + 7 * jour,
         "Quento : aucun relevé du jeudi 1er janvier 2026 à 0 h au jeudi 8 janvier 2026 à 0 h"},
        {"since", t0 + 9 * 60 * minute + 5 * minute, std::nullopt,
         "Quento : aucun relevé depuis le jeudi 1er janvier 2026 à 9 h 05"},
        {"until", std::nullopt, t0, "Quento : aucun relevé jusqu'au jeudi 1er janvier 2026 à 0 h"},
    };
    for (const auto& c : table) {
        const std::string svg = dessiner({}, c.depuis, c.jusqua);
        EXPECT_NE(svg.find(std::string(">") + c.titre + "</text>"), std::string::npos) << c.nom;
        EXPECT_EQ(svg.find("1970"), std::string::npos) << c.nom;
        EXPECT_EQ(svg.find(" °C<"), std::string::npos) << c.nom;  // no scale made up
        EXPECT_EQ(compte(svg, ">aucun relevé</text>"), 2u) << c.nom;
    }
    EXPECT_NE(dessiner({}, t0, t0 + 7 * jour).find(">03/01</text>"), std::string::npos);  // the window's axis
}

struct cas_titre {
    const char* nom;
    std::vector<execution> runs;
    const char* titre;
};

TEST_F(graphique, titre_en_francais) {
    const cas_titre table[] = {
        {"one day", {lecture(t0 + 5 * minute, 20), lecture(t0 + 7 * quart, 20)},
         "Quento : relevés du jeudi 1er janvier 2026, de 0 h 05 à 1 h 45"},
        {"two days", {lecture(t0, 20), lecture(t0 + jour + 7 * quart, 20)},
         "Quento : relevés du jeudi 1er janvier 2026 à 0 h au vendredi 2 janvier 2026 à 1 h 45"},
        {"a month", {lecture(t0, 20), lecture(t0 + 30 * jour, 20)},
         "Quento : relevés du jeudi 1er janvier 2026 au samedi 31 janvier 2026"},
    };
    for (const auto& c : table) {
        EXPECT_NE(dessiner(c.runs).find(std::string(">") + c.titre + "</text>"), std::string::npos) << c.nom;
    }
}

TEST_F(graphique, echelles_ajustees_aux_donnees) {
    // −12…31 °C: ticks every 10 °C from −10 to 30, none of −20 or 40; the signal in dBm, its
    // scale from the figures heard only.
    std::vector<execution> runs{lecture(t0, -12, pair_a, -85), lecture(t0 + quart, 31, pair_a, -60),
                                lecture(t0 + 2 * quart, 5, pair_a, 0)};
    const std::string svg = dessiner(runs);
    for (const char* graduation : {">-10 °C<", ">0 °C<", ">30 °C<"}) {
        EXPECT_NE(svg.find(graduation), std::string::npos) << graduation;
    }
    for (const char* graduation : {">-20 °C<", ">40 °C<", ">0<", ">-50<", ">-90<"}) {
        EXPECT_EQ(svg.find(graduation), std::string::npos) << graduation;
    }
    EXPECT_NE(svg.find(">signal (dBm)</text>"), std::string::npos);
    EXPECT_NE(svg.find(">-60<"), std::string::npos);
}

struct cas_graduations {
    const char* nom;
    std::int64_t duree;
    std::vector<const char*> presentes, absentes;
};

TEST_F(graphique, graduations_selon_la_fenetre) {
    const cas_graduations table[] = {
        {"1 hour: every 5 minutes", 60 * minute, {">0 h 10<", ">0 h 30<"}, {}},
        {"3 hours: every 15 minutes", 180 * minute, {">0 h 15<", ">1 h<", ">2 h 45<"}, {">0 h 05<"}},
        {"a day: hours", jour, {">6 h<", ">12 h<", ">01/01<"}, {">6 h 30<"}},
        {"two weeks: days", 14 * jour, {">05/01<", ">10/01<"}, {">12 h<"}},
        {"a year: every month", 365 * jour, {">févr. 2026<", ">déc. 2026<"}, {}},
        {"18 months: every other month", 548 * jour, {">mars 2026<", ">janv. 2027<"}, {">févr. 2026<"}},
        {"3 years: a quarter", 3 * 365 * jour, {">avr. 2026<", ">janv. 2027<"}, {">mars 2026<", ">févr. 2026<"}},
    };
    for (const auto& c : table) {
        const std::string svg = dessiner({lecture(t0, 20)}, t0, t0 + c.duree);
        for (const char* texte : c.presentes) {
            EXPECT_NE(svg.find(texte), std::string::npos) << c.nom << ": " << texte;
        }
        for (const char* texte : c.absentes) {
            EXPECT_EQ(svg.find(texte), std::string::npos) << c.nom << ": " << texte;
        }
    }
}

TEST_F(graphique, etiquettes_dans_le_cadre) {
    // No label of the time axis past the frame's edges (from 90 to 1 180 pixels), estimated at
    // 0.64 em a character: over a year the first month, named at its middle, fits.
    for (const std::int64_t duree : {60 * minute, jour, 7 * jour, 30 * jour, 365 * jour, 3 * 365 * jour}) {
        const std::string svg = dessiner({lecture(t0 + duree / 2, 20)}, t0 + 7 * minute, t0 + duree);
        const std::regex etiquette("<text x=\"([0-9.]+)\" y=\"584.0\" text-anchor=\"middle\">([^<]*)</text>");
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), etiquette); it != std::sregex_iterator(); ++it) {
            const double x = std::stod((*it)[1].str());
            const std::string texte = (*it)[2].str();
            const double demi = static_cast<double>(std::count_if(texte.begin(), texte.end(),
                                                                  [](char c) { return (c & 0xc0) != 0x80; })) *
                                0.64 * 12 / 2;
            EXPECT_GE(x - demi, 90.0) << duree << ": " << texte;
            EXPECT_LE(x + demi, 1180.0) << duree << ": " << texte;
        }
    }
}

}  // namespace
