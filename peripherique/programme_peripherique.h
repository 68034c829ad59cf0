// The peripheral node's program: it drives the peripheral operations of Quento the way a
// peripheral node does in the field. The same code runs on the simulated peripheral board and,
// as quento-peripherique, on a real Pi.
#pragma once

enum class conduite_peripherique {
    donnees,          // sends its sensor's reading, then stops its module
    muet,             // goes through the payload exchange but sends nothing
    synchronisation,  // takes the central's date and sets its clock chip from it
};

inline constexpr int statut_peripherique_termine = 0;
inline constexpr int statut_peripherique_echec = 1;  // a device could not be opened
inline constexpr int statut_peripherique_usage = 2;  // the command line is refused

int programme_peripherique(conduite_peripherique conduite);
