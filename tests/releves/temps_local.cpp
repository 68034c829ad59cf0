// Dates read and written in local time, across both daylight-saving changes of a year.
#include "releves/temps_local.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

class temps_paris : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        ancien_ = tz ? tz : "";
        avait_ = tz != nullptr;
        ::setenv("TZ", "Europe/Paris", 1);
        ::tzset();
    }
    void TearDown() override {
        if (avait_) {
            ::setenv("TZ", ancien_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    std::string ancien_;
    bool avait_ = false;
};

constexpr std::int64_t s = 1000000;
constexpr std::int64_t maintenant = 1798185600LL * s;  // 2026-12-25 08:00 UTC, 09:00 in Paris

struct cas_date {
    const char* texte;
    std::optional<std::int64_t> attendu_s;
};

TEST_F(temps_paris, dates_lues) {
    const cas_date table[] = {
        {"2026-12-25", 1798153200},
        {"2026-12-25 06:00", 1798174800},
        {"2026-12-25T06:00:30", 1798174830},
        {"2026-07-01 12:00", 1782900000},  // summer time: +02:00
        {"09:30", 1798187400},
        {"now", 1798185600},
        {"today", 1798153200},
        {"yesterday", 1798066800},
        {"tomorrow", 1798239600},
        {"-2h", 1798178400},
        {"+30min", 1798187400},
        {"3j ago", 1797926400},
        {"@1700000000", 1700000000},
        {"2026-02-30", {}},
        {"2026-13-01", {}},
        {"25/12/2026", {}},
        {"hier", {}},
        {"", {}},
        {"2026-12-25 25:00", {}},
        {"-2 heures", {}},
    };
    for (const auto& c : table) {
        const auto lu = lire_date(c.texte, maintenant);
        if (c.attendu_s) {
            ASSERT_TRUE(lu) << c.texte;
            EXPECT_EQ(*lu, *c.attendu_s * s) << c.texte;
        } else {
            EXPECT_FALSE(lu) << c.texte;
        }
    }
}

TEST_F(temps_paris, durees_comme_les_autres_options) {
    EXPECT_EQ(lire_duree("90min"), 90 * 60 * s);
    EXPECT_EQ(lire_duree("2h"), 2 * 3600 * s);
    EXPECT_EQ(lire_duree("1j"), 86400 * s);
    EXPECT_EQ(lire_duree("500ms"), 500000);
    EXPECT_EQ(lire_duree("30"), 30 * s);
    EXPECT_EQ(lire_duree("1.5h"), 5400 * s);
    EXPECT_FALSE(lire_duree("2 h"));
    EXPECT_FALSE(lire_duree("h"));
    EXPECT_FALSE(lire_duree("-1h"));
}

TEST_F(temps_paris, decalage_de_chaque_cote_des_changements) {
    // 2026-03-29: 02:00 does not exist; 2026-10-25: 02:30 comes twice.
    EXPECT_EQ(date_iso(1774745100LL * s), "2026-03-29T01:45:00+01:00");
    EXPECT_EQ(date_iso(1774746000LL * s), "2026-03-29T03:00:00+02:00");
    EXPECT_EQ(date_iso(1792888200LL * s), "2026-10-25T02:30:00+02:00");
    EXPECT_EQ(date_iso(1792891800LL * s), "2026-10-25T02:30:00+01:00");
    EXPECT_EQ(date_lisible(1792891800LL * s), "2026-10-25 02:30:00 +0100");
    // Days of 23 and 25 hours still end at midnight.
    EXPECT_EQ(minuit_suivant(minuit_local(1774745100LL * s)) - minuit_local(1774745100LL * s), 23 * 3600 * s);
    EXPECT_EQ(minuit_suivant(minuit_local(1792888200LL * s)) - minuit_local(1792888200LL * s), 25 * 3600 * s);
}

TEST_F(temps_paris, durees_lisibles) {
    EXPECT_EQ(duree_lisible(40 * s), "40 s");
    EXPECT_EQ(duree_lisible(12 * 60 * s), "12 min");
    EXPECT_EQ(duree_lisible((2 * 3600 + 5 * 60) * s), "2 h 5 min");
    EXPECT_EQ(duree_lisible((3 * 86400 + 2 * 3600) * s), "3 j 2 h");
}

}  // namespace
