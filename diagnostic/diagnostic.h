// quento-diagnostic's run: every check, one line each, then the summary.
#pragma once

#include <ostream>

#include "diagnostic/sondes.h"

namespace statut_diagnostic {
inline constexpr int tout_va_bien = 0;
inline constexpr int echec = 1;   // at least one check failed
inline constexpr int usage = 2;   // wrong command line
}  // namespace statut_diagnostic

// Writes the report to `sortie`; the exit status.
int diagnostiquer(const sondes& noyau, std::ostream& sortie);
