// The dates a user writes for --depuis and --jusqua: journalctl's forms, the French ones, the
// program's own dates typed back, the day written alone and autumn's repeated hour.
#include "releves/date_saisie.h"

#include "tests/releves/fuseau_paris.h"

namespace {

constexpr std::int64_t s = 1000000;
constexpr std::int64_t maintenant = 1798185600LL * s;  // 2026-12-25 08:00 UTC, 09:00 in Paris

struct cas_date {
    const char* texte;
    std::int64_t premier_s, dernier_s;  // the same for an instant
    bool jusqua_fin_de_jour = false;    // dernier_s is the next midnight: the day's last µs before it
};

TEST_F(temps_paris, dates_lues) {
    const cas_date table[] = {
        {"2026-12-25", 1798153200, 1798239600, true},
        {"2026-12-25 06:00", 1798174800, 1798174800},
        {"2026-12-25T06:00:30", 1798174830, 1798174830},
        {"2026-07-01 12:00", 1782900000, 1782900000},  // summer time: +02:00
        {"09:30", 1798187400, 1798187400},
        {"now", 1798185600, 1798185600},
        {"maintenant", 1798185600, 1798185600},
        // journalctl's words are its midnights; the French ones the whole day.
        {"today", 1798153200, 1798153200},
        {"yesterday", 1798066800, 1798066800},
        {"tomorrow", 1798239600, 1798239600},
        {"aujourd'hui", 1798153200, 1798239600, true},
        {"aujourd\u2019hui", 1798153200, 1798239600, true},
        {"hier", 1798066800, 1798153200, true},
        {"demain", 1798239600, 1798326000, true},
        {"-2h", 1798178400, 1798178400},
        {"+30min", 1798187400, 1798187400},
        {"-1j", 1798099200, 1798099200},
        {"3j ago", 1797926400, 1797926400},
        {"il y a 3 j", 1797926400, 1797926400},
        {"il y a 3j", 1797926400, 1797926400},
        {"dans 2 h", 1798192800, 1798192800},
        {"@1700000000", 1700000000, 1700000000},
        // The CSV's and the table's forms, either side of autumn's change.
        {"2026-10-25T02:30:07+02:00", 1792888207, 1792888207},
        {"2026-10-25 02:30:07 +0100", 1792891807, 1792891807},
        {"2026-10-25 02:30:07+0100", 1792891807, 1792891807},
        {"2026-12-25T06:00:00Z", 1798178400, 1798178400},
        {"2026-12-25 06:00 +01", 1798174800, 1798174800},
        // 02:00 to 02:59 come twice on 2026-10-25: both occurrences.
        {"2026-10-25 02:30", 1792888200, 1792891800},
        {"2026-10-25 02:00", 1792886400, 1792890000},
        {"2026-10-25 03:00", 1792893600, 1792893600},
        // A day of 25 hours.
        {"2026-10-25", 1792879200, 1792969200, true},
    };
    for (const auto& c : table) {
        const auto lu = lire_date(c.texte, maintenant);
        ASSERT_TRUE(lu) << c.texte;
        EXPECT_EQ(lu->premier_us, c.premier_s * s) << c.texte;
        EXPECT_EQ(lu->dernier_us, c.dernier_s * s - (c.jusqua_fin_de_jour ? 1 : 0)) << c.texte;
    }
}

TEST_F(temps_paris, dates_refusees) {
    const char* const table[] = {
        "2026-02-30", "2026-13-01",          "25/12/2026",       "hier soir", "",
        "2026-12-25 25:00", "-2 heures",     "il y a",           "dans ",     "2026-12-25T06:00+25:00",
        "2026-12-25 06:00 +01:0x", "2026-12-25 06:00 Europe/Paris", "@-5", "@1e9", "tomorrow ",
    };
    for (const char* texte : table) {
        EXPECT_FALSE(lire_date(texte, maintenant)) << texte;
    }
}

}  // namespace
