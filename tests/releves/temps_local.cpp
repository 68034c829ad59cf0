// Dates read and written in local time, across both daylight-saving changes of a year.
#include "releves/temps_local.h"

#include "tests/releves/fuseau_paris.h"

namespace {

constexpr std::int64_t s = 1000000;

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
