// The central program: attempts until one completes or a device cannot be opened.
#pragma once

#include <cstdint>
#include <optional>

inline constexpr int statut_termine = 0;
inline constexpr int statut_echec_peripherique = 1;

// Runs attempts and returns the program's exit status. `limite_tentatives`, when given, bounds
// the number of attempts (for a simulated run that may never find its peer): nothing is returned
// once that many attempts ended in a connection problem.
std::optional<int> boucle_tentatives(std::optional<std::uint64_t> limite_tentatives = std::nullopt);
