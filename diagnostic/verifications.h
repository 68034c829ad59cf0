// The board check's checks, by device. Each gives its lines in the order they are printed.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "diagnostic/rapport.h"
#include "diagnostic/sondes.h"

// /dev/ttyAMA0: present, not the Bluetooth's, not the console, accessible, not held open.
std::vector<verification> verifier_port(const sondes& noyau, bool root);

// /dev/i2c-1, then each device: no kernel driver holds it, it answers.
std::vector<verification> verifier_i2c(const sondes& noyau);

struct verifications_gpio {
    std::vector<verification> faites;
    std::optional<std::string> puce;  // the Pi's chip, or else the first one there, for the groups
};

// The Pi's GPIO chip, then the module's three lines on it.
verifications_gpio verifier_gpio(const sondes& noyau);

// The caller against the group owning each of `peripheriques` (absolute paths), leaving out the
// devices open to everyone.
verification verifier_groupes(const sondes& noyau, const identite& appelant,
                              std::span<const std::string> peripheriques);
