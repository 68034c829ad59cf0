#include "diagnostic/lignes_module.h"

#include <array>

#include "diagnostic/messages.h"
#include "node/link/broches_module.h"

namespace {

constexpr std::array<ligne_module, 3> table{{
    {broche::reveil, message::reveil},                    // GPIO 17
    {broche::reveil_materiel, message::reveil_materiel},  // GPIO 22
    {broche::mode_donnees, message::mode_donnees},        // GPIO 27
}};

}  // namespace

std::span<const ligne_module> lignes_module() { return table; }
