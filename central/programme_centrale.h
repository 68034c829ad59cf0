// quento-centrale from its command line to its exit status.
#pragma once

#include <string>
#include <vector>

// Configuration missing, unreadable or wrong: its one line is on standard error, and nothing was
// opened, nothing sent to the module.
inline constexpr int statut_configuration = 3;

// `arguments` without the program's name. Without any, the run is the one it has always been.
int programme_centrale(const std::vector<std::string>& arguments);
