// The radio's timing scenarios: a slower discovery than the central's scan, and seeded jitter.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "scenario/options_pair.h"
#include "simulation/installation.h"
#include "simulation/options.h"

namespace {

struct course {
    bilan_installation bilan;
    std::string trace;
    std::string sortie;
};

course executer(const scenario& s) {
    std::ostringstream trace;
    installation simulee(s);
    simulee.tracer(trace);
    course c{simulee.executer(), {}, {}};
    c.trace = trace.str();
    c.sortie = simulee.console_centrale().sortie();
    return c;
}

// The time of the first trace line of `carte` whose kind and detail start so, after `apres`.
instant heure_de(const std::string& trace, const std::string& carte, const std::string& debut, instant apres = 0) {
    std::istringstream lignes(trace);
    std::string ligne;
    while (std::getline(lignes, ligne)) {
        double secondes = 0;
        char nom[32] = {};
        if (std::sscanf(ligne.c_str(), "%lf s  %31s", &secondes, nom) != 2 || nom != carte) {
            continue;
        }
        const auto t = static_cast<instant>(secondes * 1e6 + 0.5);
        if (t >= apres && ligne.substr(28).starts_with(debut)) {
            return t;
        }
    }
    return -1;
}

constexpr instant deux_octets = 174;  // "f\r" on the line, before the module hears the scan

TEST(temps_radio_test, une_decouverte_plus_longue_que_le_scan_ne_trouve_jamais_le_pair) {
    scenario s;
    s.decouverte = millisecondes(150);  // "x" comes 100 ms after "f"
    s.limite_tentatives = 2;
    const course c = executer(s);
    EXPECT_EQ(c.bilan.fin, bilan_installation::issue::tentatives_epuisees);
    EXPECT_EQ(c.sortie, "");
    EXPECT_EQ(heure_de(c.trace, "centrale", "module emet       \"001EC0A1B2C3"), -1);
}

TEST(temps_radio_test, une_decouverte_juste_avant_la_fin_du_scan_trouve_le_pair) {
    scenario s;
    s.decouverte = millisecondes(90);
    const course c = executer(s);
    EXPECT_EQ(c.sortie, "21.5\t-79\t001EC0A1B2C3\n");
    const instant f = heure_de(c.trace, "centrale", "envoi             [5] \"f\\r\"");
    EXPECT_EQ(heure_de(c.trace, "centrale", "module emet       \"001EC0A1B2C3"), f + deux_octets + millisecondes(90));
}

TEST(temps_radio_test, la_meme_graine_donne_la_meme_course_octet_pour_octet) {
    scenario s;
    s.graine = 7;
    const course premiere = executer(s);
    const course seconde = executer(s);
    EXPECT_EQ(premiere.trace, seconde.trace);
    EXPECT_EQ(premiere.sortie, "21.5\t-79\t001EC0A1B2C3\n");
    // The engine and the drawing are the same on every machine and library: so is this instant.
    EXPECT_NE(premiere.trace.find("   3.615895 s  centrale     module emet       \"001EC0A1B2C3,0,-4F\\r\\n\"\n"),
              std::string::npos);
    s.graine = 8;
    EXPECT_NE(executer(s).trace, premiere.trace);
    EXPECT_NE(executer(scenario{}).trace, premiere.trace);
}

TEST(temps_radio_test, chaque_delai_tire_reste_entre_la_moitie_et_une_fois_et_demie_le_sien) {
    for (std::uint32_t graine = 0; graine < 12; ++graine) {
        scenario s;
        s.graine = graine;
        const course c = executer(s);
        ASSERT_EQ(c.sortie, "21.5\t-79\t001EC0A1B2C3\n") << graine;
        const instant f = heure_de(c.trace, "centrale", "envoi             [5] \"f\\r\"");
        const instant entendu = heure_de(c.trace, "centrale", "module emet       \"001EC0A1B2C3") - f - deux_octets;
        EXPECT_GE(entendu, millisecondes(15)) << graine;
        EXPECT_LE(entendu, millisecondes(45)) << graine;

        const instant e = heure_de(c.trace, "centrale", "envoi             [5] \"E,0,");
        const instant accepte = heure_de(c.trace, "centrale", "module emet       \"AOK", e);
        const instant liaison = heure_de(c.trace, "centrale", "module radio      liaison") - accepte;
        EXPECT_GE(liaison, millisecondes(20)) << graine;
        EXPECT_LE(liaison, millisecondes(60)) << graine;

        const instant relaie = heure_de(c.trace, "peripherique", "module relaie     \"21.5");
        const instant arrivee = heure_de(c.trace, "centrale", "module emet       \"21.5") - relaie;
        EXPECT_GE(arrivee, millisecondes(5)) << graine;
        EXPECT_LE(arrivee, millisecondes(15)) << graine;
    }
}

// The longest discovery the option takes (9·10^18 us, 285 000 years), drawn one and a half times
// as long: the delay is still that long, not a product gone round to the past.
TEST(temps_radio_test, une_decouverte_au_plus_long_tiree_au_hasard_reste_au_plus_long) {
    const auto plus_longue = lire_duree("104166666j");
    ASSERT_TRUE(plus_longue);
    EXPECT_FALSE(lire_duree("104166667j"));
    for (const std::uint32_t graine : {1u, 7u, 4294967295u}) {
        scenario s;
        s.decouverte = *plus_longue;
        s.graine = graine;
        s.limite_tentatives = 1;
        const course c = executer(s);
        EXPECT_EQ(c.bilan.fin, bilan_installation::issue::tentatives_epuisees) << graine;
        EXPECT_EQ(heure_de(c.trace, "centrale", "module emet       \"001EC0A1B2C3"), -1) << graine;
    }
}

TEST(temps_radio_test, les_options_de_la_radio) {
    const auto lues = lire_options({"--decouverte", "150ms", "--graine", "4294967295"});
    ASSERT_TRUE(lues.options);
    EXPECT_EQ(lues.options->choisi.decouverte, millisecondes(150));
    EXPECT_EQ(lues.options->choisi.graine, 4294967295u);
    const auto defaut = lire_options({});
    ASSERT_TRUE(defaut.options);
    EXPECT_EQ(defaut.options->choisi.decouverte, temps_liaison::decouverte);
    EXPECT_FALSE(defaut.options->choisi.graine);
    for (const auto& [option, valeur] : {std::pair{"--graine", "-1"}, std::pair{"--graine", "4294967296"},
                                         std::pair{"--graine", "7x"}, std::pair{"--decouverte", "vite"}}) {
        const auto r = lire_options({option, valeur});
        EXPECT_FALSE(r.options);
        EXPECT_EQ(r.erreur, std::string("valeur invalide pour ") + option + " : " + valeur);
    }
    EXPECT_EQ(lire_options({"--graine"}).erreur, "l'option --graine demande une valeur");
}

}  // namespace
