// The command line of quento-simulation.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "simulation/scenario.h"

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

// --- The options that shape the peer and the exchange: one table for the two programs that play
// the peer, quento-simulation and quento-jumeau ---

enum class lecture_option {
    autre,   // not one of them
    lue,     // taken, with its value if it has one
    fausse,  // one of them, but its value is missing or wrong: see the error
};
// Takes arguments[i] (and the value after it, moving i on) into `s` when it is one of them.
lecture_option lire_option_pair(const std::vector<std::string>& arguments, std::size_t& i, scenario& s,
                                std::string& erreur);

// Their lines in --help, under one heading or the other.
enum class rubrique_option { pair, echange, radio };
std::string aide_options_pair(rubrique_option rubrique);

// "90", "90s", "1.5min", "250ms", "2h", "30j": a virtual duration; nothing when it is not one.
std::optional<instant> lire_duree(const std::string& texte);
