// The runs as a standalone SVG picture (no script, no link): the temperature over time above,
// the signal figure below on the same time axis, the failed runs marked on the axis between
// them, ticks of days and hours in local time, one series per peer address with a legend, no
// line across a gap of missed readings.
#pragma once

#include <string>
#include <vector>

#include "journal/execution.h"

inline constexpr int largeur_graphique = 1200;
inline constexpr int hauteur_graphique = 640;

std::string graphique_svg(const std::vector<execution>& runs);
