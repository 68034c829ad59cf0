// The command line of quento-simulation.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "emulation/scenario.h"

struct options_simulation {
    scenario choisi;
    std::optional<std::string> fichier_trace;
    std::optional<std::string> fichier_vcd;           // --vcd: the logic analyzer's capture
    std::optional<std::string> fichier_chronogramme;  // --chronogramme: the timeline picture
    bool aide = false;
};

struct lecture_options {
    std::optional<options_simulation> options;  // nothing when the line is wrong
    std::string erreur;                         // then: why
};

lecture_options lire_options(const std::vector<std::string>& arguments);

// What --help prints.
std::string texte_aide();
