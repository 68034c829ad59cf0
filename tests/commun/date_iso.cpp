// ISO 8601 dates in local time with the offset of the instant: both changes of summer time, a
// zone half an hour off, UTC, and instants before 1970 and before the year 1000.
#include "commun/date_iso.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

struct cas_date {
    const char* nom;
    const char* zone;
    long long secondes;
    const char* attendue;
};

// Paris: the offset changes on the last Sundays of March and October, at 01:00 UTC.
const cas_date dates[] = {
    {"hiver", "Europe/Paris", 1767225600, "2026-01-01T01:00:00+01:00"},
    {"avant_ete", "Europe/Paris", 1774745999, "2026-03-29T01:59:59+01:00"},
    {"ete", "Europe/Paris", 1774746000, "2026-03-29T03:00:00+02:00"},
    {"avant_hiver", "Europe/Paris", 1792889999, "2026-10-25T02:59:59+02:00"},
    {"retour_hiver", "Europe/Paris", 1792890000, "2026-10-25T02:00:00+01:00"},
    {"avant_1970", "Europe/Paris", -1, "1970-01-01T00:59:59+01:00"},
    {"utc", "UTC0", 0, "1970-01-01T00:00:00+00:00"},
    {"terre_neuve", "America/St_Johns", 1767225600, "2025-12-31T20:30:00-03:30"},
    {"an_999", "UTC0", -30641760000, "0999-01-01T00:00:00+00:00"},
};

class dates_iso : public testing::TestWithParam<cas_date> {
protected:
    void SetUp() override {
        setenv("TZ", GetParam().zone, 1);
        tzset();
    }
    void TearDown() override {
        setenv("TZ", "UTC0", 1);
        tzset();
    }
};

// A quarter of a second past: the date is that of the second it falls in, floored before 1970.
TEST_P(dates_iso, avec_le_decalage) {
    EXPECT_EQ(date_iso(GetParam().secondes * 1000000 + 250000), GetParam().attendue);
}

INSTANTIATE_TEST_SUITE_P(cas, dates_iso, testing::ValuesIn(dates),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
