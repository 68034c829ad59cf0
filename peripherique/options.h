// The command line of quento-peripherique: nothing (one exchange with the central, as the
// service runs it), or one of --adresse, --aide (--help) and --version.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class action_peripherique {
    echange,  // no argument: the program the service runs
    adresse,  // --adresse: the module's own address
    aide,     // --aide, --help
    version,  // --version
};

struct lecture_options_peripherique {
    std::optional<action_peripherique> action;  // nothing when the line is refused
    std::string erreur;                         // then: the one line for stderr
};

lecture_options_peripherique lire_options_peripherique(const std::vector<std::string>& arguments);

// What --aide prints.
std::string aide_peripherique();
