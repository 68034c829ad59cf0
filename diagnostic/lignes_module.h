// The module's three GPIO lines and what each does, in the node's wiringPi numbering. Apart
// from the other tables: the node's wiring header names its pins in a namespace `broche`, which
// the back end's pin lookup function of the same name does not let into the same file.
#pragma once

#include <span>
#include <string_view>

struct ligne_module {
    int broche_wiringpi;
    std::string_view role;
};

// By GPIO number: 17, 22, 27.
std::span<const ligne_module> lignes_module();
