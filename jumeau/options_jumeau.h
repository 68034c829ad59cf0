// The command line of quento-jumeau: the peer's options it shares with quento-simulation, the
// trace, and the serial line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scenario/scenario.h"

// quento-jumeau's exit statuses.
namespace statut_jumeau {
inline constexpr int termine = 0;        // the peer's program ended, or the twin was told to stop
inline constexpr int usage = 2;          // the command line is wrong (or the trace or capture cannot be written)
inline constexpr int ligne_absente = 3;  // the serial line cannot be opened
inline constexpr int ligne_perdue = 4;   // the other end went, or the line failed, during the run
inline constexpr int systeme = 5;        // the system refused what the run needs (a descriptor, a wait), or a write to the trace or capture
}  // namespace statut_jumeau

struct options_jumeau {
    scenario choisi;
    std::optional<std::string> fichier_trace;
    std::optional<std::string> fichier_vcd;  // --vcd: the logic analyzer's capture
    std::string ligne;  // a serial device, or the path of the socket to listen on
    bool aide = false;
};

struct lecture_options_jumeau {
    std::optional<options_jumeau> options;  // nothing when the line is wrong
    std::string erreur;                     // then: why
};

lecture_options_jumeau lire_options_jumeau(const std::vector<std::string>& arguments);

// What --help prints.
std::string texte_aide_jumeau();
