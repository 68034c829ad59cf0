// The central program with its peers listed: one set-up of the clock chip and the module, then
// each peer in the list's order, one result line for each peer read.
#pragma once

#include <cstdint>
#include <optional>

#include "commun/configuration_centrale.h"
#include "node/link/balayage.h"

// Some listed peers were read, not all: each missing one has its line on standard error.
inline constexpr int statut_lecture_partielle = 4;

// Runs attempts until at least one peer is read or a device cannot be opened, and returns the
// exit status. An attempt that reads none says "Problèmes de connexion" and the run starts over,
// as a run without peers does. `limite_tentatives` as for boucle_tentatives.
std::optional<int> boucle_pairs(const configuration_centrale& configuration,
                                std::optional<std::uint64_t> limite_tentatives = std::nullopt,
                                unsigned fenetre_ms = fenetre_balayage::defaut_ms);
