// The dates a user writes for --depuis and --jusqua, as journalctl's users write them and in
// French, and the program's own dates typed back (the table's and the CSV's forms, offsets
// included). Local time is the reader's: TZ.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a written date can mean, from its first instant to its last (µs since the epoch): one
// instant for "maintenant" or "-2h"; both occurrences of a local time that autumn's change
// repeats; a whole day, from its midnight to the last microsecond before the next, for a date
// written without a time ("2026-12-25", "hier"). --depuis takes the first, --jusqua the last.
struct date_saisie {
    std::int64_t premier_us = 0;
    std::int64_t dernier_us = 0;
};

std::optional<date_saisie> lire_date(const std::string& texte, std::int64_t maintenant_us);

// Every form lire_date takes, for the refusal message; the manual page lists the same.
inline constexpr std::string_view formes_date =
    "2026-12-25, \"2026-12-25 06:00\", \"2026-12-25 06:00:30\", 2026-12-25T06:00:30+01:00, "
    "\"2026-12-25 06:00:30 +0100\", 06:00, maintenant, aujourd'hui, hier, demain, now, today, "
    "yesterday, tomorrow, -2h, +30min, \"il y a 3 j\", \"dans 2 h\", \"3j ago\", @SECONDES";
