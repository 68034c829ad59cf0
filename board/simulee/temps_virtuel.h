// Virtual time of a simulated board, in microseconds since the simulation started.
#pragma once

#include <cstdint>

using instant = std::int64_t;

constexpr instant microsecondes(std::int64_t n) { return n; }
constexpr instant millisecondes(std::int64_t n) { return n * 1000; }
constexpr instant secondes(std::int64_t n) { return n * 1000 * 1000; }
