// Setting the module up for its role. Each command is followed by a pause and its answer is not
// read; the reboot makes the settings take effect.
#include <array>
#include <iostream>
#include <string_view>

#include "board/board.h"
#include "node/link/canal_module.h"
#include "node/link/commandes_module.h"
#include "node/quento.h"

namespace {

constexpr std::array reglages_central{
    commande::vitesse_115200,
    commande::reglages_usine,
    commande::aucun_service,
    commande::role_central,
};

// The peripheral keeps the line speed the module already has.
constexpr std::array reglages_peripherique{
    commande::reglages_usine,
    commande::aucun_service,
    commande::role_peripherique,
};

template <std::size_t N>
void envoyer_reglages(int serie, const std::array<std::string_view, N>& reglages) {
    for (const auto reglage : reglages) {
        envoyer(serie, reglage);
        delay(pause_ms::commande);
    }
}

}  // namespace

int Quento::initialisation_centrale(int serie) {
    serialFlush(serie);
    delay(pause_ms::commande);
    envoyer_reglages(serie, reglages_central);
    envoyer(serie, commande::redemarrage);
    delay(pause_ms::redemarrage);
    return 1;
}

int Quento::initialisation_p(int serie) {
    serialFlush(serie);
    envoyer_reglages(serie, reglages_peripherique);
    std::cout << "reboot" << std::endl;
    envoyer(serie, commande::redemarrage);
    delay(pause_ms::redemarrage);
    std::cout << "reboot effectuer" << std::endl;
    return 1;
}
