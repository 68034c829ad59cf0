// quento-peripherique --adresse: the module's own address, asked of the module, for the
// central's configuration. Nothing is set on the module; the clock chip and the sensor stay shut.
#pragma once

#include <ostream>

inline constexpr int statut_adresse_ecrite = 0;
inline constexpr int statut_adresse_echec = 1;        // the port or the GPIO chip could not be opened
inline constexpr int statut_adresse_sans_reponse = 3;  // the module gave no address

// Writes the address on `sortie` (12 upper-case hexadecimal digits and a line end), or one line
// on `erreurs`, and gives the program's status.
int afficher_adresse_module(std::ostream& sortie, std::ostream& erreurs);
