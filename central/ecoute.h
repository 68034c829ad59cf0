// quento-centrale --ecouter: the module set up for the central role, one scan of the given
// length, and every advertiser heard listed; nobody is connected to, the clock chip is left as
// it is.
#pragma once

#include <string>
#include <vector>

#include "commun/configuration_centrale.h"
#include "node/link/ligne_scan.h"

// The advertisers in the order first heard, each once (its last line: signal, name).
std::vector<annonce_entendue> entendus(int serie, unsigned duree_ms);

// One line: address, "public" or "aléatoire", signal in dBm, advertised name (or "-"), and
// "listé : NOM" (or "listé") for a peer of the configuration.
std::string ligne_ecoute(const annonce_entendue& annonce, const configuration_centrale* configuration);

// Opens the module's port alone (a service holding it is said plainly), scans, prints; says so on
// standard error when it heard nobody. The exit status: 0, or 1 when the port or the GPIO lines
// cannot be had.
int ecouter(unsigned duree_ms, const configuration_centrale* configuration);
