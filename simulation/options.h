// The command line of quento-simulation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scenario/scenario.h"

// The views a run may write, each to a file of its own.
enum class vue_demandee {
    trace,         // --trace: the timeline as text
    capture,       // --vcd: the logic analyzer's capture
    chronogramme,  // --chronogramme: the timeline picture
};

struct sortie_demandee {
    vue_demandee vue;
    std::string option;  // as the user wrote it, for the messages
    std::string chemin;
};

struct options_simulation {
    // The trace and the capture stop at this size (--taille-max): a run of years in virtual time
    // must not fill the disk. A healthy run writes some 20 kB of each.
    static constexpr std::uint64_t taille_max_defaut = std::uint64_t{1} << 30;

    scenario choisi;
    std::vector<sortie_demandee> sorties;  // in the command line's order, one per view
    std::uint64_t taille_max = taille_max_defaut;
    bool aide = false;
};

struct lecture_options {
    std::optional<options_simulation> options;  // nothing when the line is wrong
    std::string erreur;                         // then: why
};

lecture_options lire_options(const std::vector<std::string>& arguments);

// "2000", "64k", "10M", "1G": a size in bytes (k, M, G: 1024, 1024², 1024³); nothing otherwise,
// nor for 0.
std::optional<std::uint64_t> lire_taille(const std::string& texte);

// What --aide prints.
std::string texte_aide();
