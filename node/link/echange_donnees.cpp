// The payload exchange over the MLDP data channel: the peripheral sends its payload, the central
// answers with the end marker.
#include <iostream>
#include <string>

#include "board/board.h"
#include "node/devices/adresses_i2c.h"
#include "node/link/attente_string.h"
#include "node/link/canal_module.h"
#include "node/link/broches_module.h"
#include "node/link/commandes_module.h"
#include "node/quento.h"

namespace {
constexpr std::size_t taille_charge_recue = 6;
constexpr std::size_t taille_date_recue = 24;  // a ctime text without its "\n"
}  // namespace

std::string Quento::recevoir_data(int serie, std::string /*date*/) {
    // The central's data-mode line stays low: its module opens the channel when the peer does.
    attendre_jusqu_a_voir(serie, std::string(statut::mode_donnees));
    const std::string recu = lire_octets(serie, taille_charge_recue);
    delay(pause_ms::avant_marqueur);
    envoyer(serie, marqueur_fin);
    return jusqu_au_zero(recu);
}

void Quento::envoie_data(int serie, std::string charge) {
    digitalWrite(broche::mode_donnees, niveau_haut);
    attendre_jusqu_a_voir(serie, std::string(statut::mode_donnees));
    std::cout << "MLDP actif" << std::endl;
    delay(pause_ms::mode_donnees);
    envoyer(serie, charge);
    attendre_jusqu_a_voir(serie, std::string(marqueur_fin));

    // The central program sends nothing after the end marker: these 24 reads each wait out the
    // line's ten-second time-out (about four minutes) and give 0xFF bytes, a text that is not a
    // date, which the clock writer refuses. Only a central running the date transfer in the same
    // link would fill them.
    const std::string date = lire_octets(serie, taille_date_recue);
    std::cout << date << std::endl;
    delay(pause_ms::mode_donnees);
    digitalWrite(broche::mode_donnees, niveau_bas);
    std::cout << "MLDP désactivé" << std::endl;

    // The date goes to the clock chip; the handle is given back once the registers are written.
    const int horloge = wiringPiI2CSetup(adresse_i2c::horloge);
    ecriture_RTC(horloge, date);
    if (horloge >= 0) {
        liberation_i2c(horloge);
    }
}
