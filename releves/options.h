// quento-releves' command line. See --aide.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "journal/journalctl.h"

// Exit statuses, as the manual page lists them.
namespace statut_releves {
inline constexpr int ok = 0;
inline constexpr int lecture_ancienne = 1;  // --verifier: no reading younger than the duration
inline constexpr int usage = 2;             // bad command line: an option, a date, a duration
inline constexpr int journal_illisible = 3; // journalctl could not be run or could not read the store
inline constexpr int ecriture_impossible = 4;  // the picture's file could not be written
inline constexpr int configuration_illisible = 5;  // the central's peers file is missing or wrong
}  // namespace statut_releves

// Where the central's peers are named, read when it is there.
inline constexpr const char* configuration_par_defaut = "/etc/quento/centrale.conf";

enum class format_sortie { tableau, csv, json };

struct options_releves {
    bool aide = false;
    bool version = false;
    source_journal source;
    format_sortie format = format_sortie::tableau;
    std::optional<std::string> svg;
    std::optional<std::int64_t> depuis_us, jusqua_us;
    std::optional<std::string> pair;    // as written: an address in any form, or a peer's name
    std::optional<std::string> config;  // the central's peers file named on the command line
    std::optional<std::int64_t> verifier_us;
};

struct lecture_options {
    std::optional<options_releves> options;
    std::string erreur;  // the message for standard error, when options is empty
};

lecture_options lire_options(const std::vector<std::string>& arguments, std::int64_t maintenant_us);
std::string texte_aide();
