#include "node/poste/ouverture_poste.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "board/board.h"
#include "commun/textes_centrale.h"
#include "node/devices/adresses_i2c.h"
#include "node/link/broches_module.h"

std::optional<poste_ouvert> ouvrir_poste() {
    wiringPiSetup();  // opens the GPIO chip; the second call below is the one that is checked
    pinMode(broche::reveil, mode_sortie);
    pinMode(broche::reveil_materiel, mode_sortie);
    pinMode(broche::mode_donnees, mode_sortie);

    poste_ouvert poste;
    poste.horloge = poignee(wiringPiI2CSetup(adresse_i2c::horloge), liberation_i2c);
    if (!poste.horloge.valide()) {
        std::cerr << textes_centrale::message_i2c << std::endl;
        return std::nullopt;
    }
    // Opened to make sure the sensor's bus is there; the central program reads no temperature.
    poste.capteur = poignee(wiringPiI2CSetup(adresse_i2c::capteur), liberation_i2c);
    if (!poste.capteur.valide()) {
        std::cerr << textes_centrale::message_i2c << std::endl;
        return std::nullopt;
    }
    // errno is taken as the failed call left it: writing the start of the message may change it.
    if (wiringPiSetup() == echec_wiringpi) {
        const int erreur = errno;
        std::cerr << textes_centrale::message_wiringpi << std::strerror(erreur) << std::flush;
        return std::nullopt;
    }
    const int serie = serialOpen(port_module, vitesse_module);
    const int erreur_serie = errno;
    poste.serie = poignee(serie, serialClose);
    if (!poste.serie.valide()) {
        std::cerr << textes_centrale::message_port << std::strerror(erreur_serie) << std::flush;
        return std::nullopt;
    }
    return poste;
}

void lignes_au_depart() {
    digitalWrite(broche::reveil, niveau_haut);
    digitalWrite(broche::reveil_materiel, niveau_haut);
    digitalWrite(broche::mode_donnees, niveau_bas);
}
