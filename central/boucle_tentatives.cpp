#include "central/boucle_tentatives.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>

#include "board/board.h"
#include "board/poignee.h"
#include "central/echange_central.h"
#include "central/temp.h"
#include "node/devices/adresses_i2c.h"
#include "node/link/commandes_module.h"
#include "node/quento.h"

namespace {

constexpr const char* port_module = "/dev/ttyAMA0";
constexpr int vitesse_module = 115200;
constexpr int echec_wiringpi = -1;

enum class fin_tentative { echec_peripherique, probleme_connexion, termine };

// One attempt. The handles it opens are given back when it ends, whatever the outcome, so that
// a run that starts over many times does not pile up descriptors.
fin_tentative tentative() {
    Quento quento;
    wiringPiSetup();  // opens the GPIO chip; the second call below is the one that is checked
    pinMode(broche::reveil, mode_sortie);
    pinMode(broche::reveil_materiel, mode_sortie);
    pinMode(broche::mode_donnees, mode_sortie);

    const poignee horloge(wiringPiI2CSetup(adresse_i2c::horloge), liberation_i2c);
    if (!horloge.valide()) {
        std::cerr << "Impossible de démarer l'I2C" << std::endl;
        return fin_tentative::echec_peripherique;
    }
    // Opened to make sure the sensor's bus is there; the central program reads no temperature.
    const poignee capteur(wiringPiI2CSetup(adresse_i2c::capteur), liberation_i2c);
    if (!capteur.valide()) {
        std::cerr << "Impossible de démarer l'I2C" << std::endl;
        return fin_tentative::echec_peripherique;
    }
    if (wiringPiSetup() == echec_wiringpi) {
        std::cerr << "Impossible de démarrer wirinPi. Erreur : " << std::strerror(errno)
                  << std::flush;
        return fin_tentative::echec_peripherique;
    }
    const poignee serie(serialOpen(port_module, vitesse_module), serialClose);
    if (!serie.valide()) {
        std::cerr << "Impossible d'ouvrir le port " << port_module
                  << ". Erreur : " << std::strerror(errno) << std::flush;
        return fin_tentative::echec_peripherique;
    }

    const std::time_t maintenant = heure_systeme();
    const char* date = std::ctime(&maintenant);  // null only for a year ctime cannot write
    temp = date != nullptr ? date : "";

    digitalWrite(broche::reveil, niveau_haut);
    digitalWrite(broche::reveil_materiel, niveau_haut);
    digitalWrite(broche::mode_donnees, niveau_bas);

    quento.ecriture_RTC(horloge.valeur(), temp);

    return echange_central(quento, serie.valeur(), temp) == issue_echange::echange_termine
               ? fin_tentative::termine
               : fin_tentative::probleme_connexion;
}

}  // namespace

std::optional<int> boucle_tentatives(std::optional<std::uint64_t> limite_tentatives) {
    for (std::uint64_t faites = 0; !limite_tentatives || faites < *limite_tentatives; ++faites) {
        switch (tentative()) {
            case fin_tentative::echec_peripherique:
                return statut_echec_peripherique;
            case fin_tentative::termine:
                return statut_termine;
            case fin_tentative::probleme_connexion:
                break;
        }
    }
    return std::nullopt;
}
