// What quento-releves writes of the runs: bytes made text, CSV fields, the freshness check's line.
#include "releves/sorties.h"

#include <gtest/gtest.h>

#include <sstream>


namespace {

// Checks the text made from runs by comparing whole strings, so accents, spacing and line ends all
// count. Bytes go through the escaper from a table; runs built by hand go to the CSV writer, or
// into a tally that the freshness check and the summary read. The last case narrows a run of
// several peers to one peer, then feeds the result back to the tally and the line walker. Cases
// that expect a date set the time zone to UTC first.
struct cas_echappe {
    const char* octets;
    // Given apart from the bytes because one row holds a NUL: measured as a C string, "a\0b" would
    // stop after one byte instead of three.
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
        {"\xe0\x80\xaf", 3, "\\xE0\\x80\\xAF"},                  // an overlong form in three bytes
        {"\xed\xa0\x80", 3, "\\xED\\xA0\\x80"},                  // a surrogate, which is no text
        {"\xf4\x90\x80\x80", 4, "\\xF4\\x90\\x80\\x80"},      // beyond U+10FFFF
        {"a\0b", 3, "a\\x00b"},
    };
    for (const auto& c : table) {
        EXPECT_EQ(texte_echappe(std::string_view(c.octets, c.taille)), c.texte) << c.texte;
    }
}

// Fills only the single-reading fields and leaves `lectures` empty. The payload comes from
// std::to_string, so 20 becomes "20.000000".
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

// Microseconds since the epoch for 2026-01-01 00:00:00 UTC, the date the expected lines show.
constexpr std::int64_t t0 = 1767225600LL * 1000000;

TEST(sorties, csv_guillemets_et_champs_vides) {
    execution run;
    run.instant_us = 0;
    run.resultat = resultat_execution::echec;
    run.message = "a \"b\", c";
    std::string sortie;
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    ecrire_entete_csv(sortie);
    // Appends to the string that already holds the header. Values the run lacks become empty
    // fields, and the message is quoted with its inner quotes doubled.
    ajouter_csv(run, sortie);
    EXPECT_EQ(sortie, std::string(entete_csv) + "\r\n1970-01-01T00:00:00+00:00,échec,0,,,,,\"a \"\"b\"\", c\"\r\n");
}

TEST(sorties, verifier_sans_lecture_ni_age) {
    const verification aucune = verifier(bilan_releves{}, 3600LL * 1000000, t0);
    EXPECT_FALSE(aucune.fraiche);
    EXPECT_EQ(aucune.ligne, "quento-releves : aucune lecture dans le journal\n");
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    bilan_releves une;
    une.ajouter(lecture(t0, 20));
    // The limit is one hour and the last argument is the current time: 600 s after the reading is
    // fresh, 7200 s is not.
    const verification jeune = verifier(une, 3600LL * 1000000, t0 + 600LL * 1000000);
    EXPECT_TRUE(jeune.fraiche);
    EXPECT_EQ(jeune.ligne, "quento-releves : dernière lecture le 2026-01-01 00:00:00 +0000 (il y a 10 min)\n");
    // The age said once.
    const verification vieille = verifier(une, 3600LL * 1000000, t0 + 7200LL * 1000000);
    EXPECT_FALSE(vieille.fraiche);
    EXPECT_EQ(vieille.ligne, "quento-releves : aucune lecture depuis 2 h 0 min, la dernière le 2026-01-01 00:00:00 "
                             "+0000\n");
}

TEST(sorties, l_adresse_d_un_pair_manque) {
    const std::pair<const char*, const char*> cas[] = {
        {"Pair 001EC0A1B2C3 (salon) : non entendu", "001EC0A1B2C3"},
        {"Pair 5C0A11223344 : connecté, mais aucune donnée reçue", "5C0A11223344"},
        {"Pair ", ""},
    };
    for (const auto& [ligne, adresse] : cas) {
        // The address is the word after "Pair ", ended by a space; with no word there, it is
        // empty.
        EXPECT_EQ(adresse_manquee(ligne), adresse) << ligne;
    }
}

TEST(sorties, les_lignes_d_un_pair_dans_un_run_de_plusieurs) {
    execution run;
    run.resultat = resultat_execution::lecture;
    run.lectures = {{"21.5", 21.5, -79, "A"}, {"19.0", 19.0, -62, "B"}};
    run.manques = {"Pair C (cave) : non entendu"};
    run.pairs_manques = 1;
    // B's reading moves into the run's own fields, and C's miss no longer counts.
    const auto b = lignes_du_pair(run, "B");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->adresse, "B");
    EXPECT_EQ(b->charge, "19.0");
    EXPECT_EQ(b->pairs_manques, 0u);
    // A peer that was only missed comes back as a failure, although the whole run is a reading.
    const auto c = lignes_du_pair(run, "C");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->resultat, resultat_execution::echec);
    EXPECT_EQ(c->message, "Pair C (cave) : non entendu");
    EXPECT_EQ(c->adresse, "C");
    bilan_releves bilan;
    bilan.ajouter(*c);
    EXPECT_EQ(bilan.texte(0, pairs_nommes()),
              "1 exécution : 0 lecture, 1 échec, 0 interrompue ; aucune lecture\n  C : 0 lecture, aucune température, "
              "1 fois non entendu\n");
    std::vector<std::string> lignes_c;
    // The narrowed run must still give one line, not one for its message and another for its miss.
    pour_chaque_ligne(*c, [&](const execution& l) { lignes_c.push_back(l.adresse + " " + l.message); });
    EXPECT_EQ(lignes_c, (std::vector<std::string>{"C Pair C (cave) : non entendu"}));
    // D was neither read nor missed in a run that did read peers, so there is nothing to return.
    EXPECT_FALSE(lignes_du_pair(run, "D"));
    execution panne;
    panne.resultat = resultat_execution::echec;
    EXPECT_TRUE(lignes_du_pair(panne, "D"));  // a failure belongs to no peer: kept

    std::vector<std::string> lignes;
    pour_chaque_ligne(run, [&](const execution& l) { lignes.push_back(l.adresse + " " + nom_resultat(l.resultat)); });
    // Readings come first in their order, then each missed peer as a failure.
    EXPECT_EQ(lignes, (std::vector<std::string>{"A lecture", "B lecture", "C échec"}));
}

}  // namespace
