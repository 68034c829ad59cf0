/*
 * Writes an instant as local time with its offset from UTC.
 */
#include "commun/date_iso.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr std::int64_t us_par_s = 1000000;

}  // namespace

std::string date_iso(std::int64_t instant_us) {
    // Division truncates toward zero: -1 µs would give second 0, and the correction makes it -1.
    const std::time_t secondes =
        static_cast<std::time_t>(instant_us / us_par_s - (instant_us % us_par_s < 0 ? 1 : 0));
    std::tm tm{};
    localtime_r(&secondes, &tm);
    const int minutes = static_cast<int>(tm.tm_gmtoff / 60);
    // The sign is written apart, so -210 minutes reads "-03:30".
    const int absolu = minutes < 0 ? -minutes : minutes;
    char texte[64];
    std::snprintf(texte, sizeof texte, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, minutes < 0 ? '-' : '+', absolu / 60, absolu % 60);
    return texte;
}
