// One listed peer read within a run: scan for it alone, connect with the type it advertised,
// take its payload, send the end marker and the date, end the link. The module is already set
// up for the central role; it is not set up again between two peers.
#pragma once

#include <string>

#include "commun/configuration_centrale.h"

// Scans for one peer before it counts as not heard, and its time, whatever the outcome of each:
// no attempt starts once `duree_max_pair_ms` have passed, so a peer that never answers costs at
// most that plus one attempt (scan window, data-mode wait, end of link, each past its bound by at
// most one read time-out of the port, ten seconds, when the line falls silent).
inline constexpr unsigned tentatives_par_pair = 3;
inline constexpr unsigned duree_max_pair_ms = 30000;

enum class issue_pair {
    lu,            // `ligne` is its result line
    non_entendu,   // no scan heard its address
    sans_donnees,  // heard and connected, but no data came on the link
};

struct lecture_pair {
    issue_pair issue = issue_pair::non_entendu;
    std::string ligne;  // payload "\t" figure "\t" address "\n", as a run without peers prints it
};

lecture_pair lire_pair(int serie, const pair_configure& pair, const std::string& date, unsigned fenetre_ms);

// The French line for standard error when a peer was not read.
std::string message_pair_manque(const pair_configure& pair, issue_pair issue);
