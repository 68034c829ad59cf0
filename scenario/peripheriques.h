// The peripheral boards of a run: the first is the peer the options describe, the others stand
// in other rooms, each with a module address, a signal and a temperature of its own. With the
// central's configuration, the boards take the listed addresses in the file's order.
#pragma once

#include <cstddef>
#include <string>

#include "scenario/scenario.h"

// One peripheral board as the run sets it up.
struct profil_peripherique {
    std::string nom;      // the board's name in the views: "peripherique", "peripherique2"...
    std::string adresse;  // its module's, 12 hexadecimal digits
    int signal_dbm;       // as the central's module hears it
    double temperature;   // what its sensor reads
};

// The `numero`-th board (from 0) of `s`, numero < s.peripheriques.
profil_peripherique profil_du_peripherique(const scenario& s, std::size_t numero);
