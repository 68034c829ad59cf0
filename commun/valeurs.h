// Values as every Quento program's command line writes them: numbers, whole numbers and
// durations, each the whole of its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A decimal number; nothing otherwise.
std::optional<double> lire_nombre(const std::string& texte);
std::optional<long long> lire_entier(const std::string& texte);

// "90", "90s", "1.5min", "250ms", "2h", "30j": a number and ms, s, min, h or j (days), no unit
// meaning seconds, in microseconds; nothing when it is not one, below zero or past 9·10^18 µs.
std::optional<std::int64_t> lire_duree(const std::string& texte);
