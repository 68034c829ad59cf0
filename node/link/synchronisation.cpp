// The date transfer: the central sends the first 24 characters of its date text over the data
// channel, the peripheral sets its clock chip from them.
#include <iostream>
#include <string>

#include "board/board.h"
#include "node/link/attente_string.h"
#include "node/link/canal_module.h"
#include "node/link/broches_module.h"
#include "node/link/commandes_module.h"
#include "node/quento.h"

namespace {
constexpr std::size_t taille_date_transferee = 24;  // a ctime text without its "\n"
}

void Quento::synchronisation_C(int serie, std::string date) {
    std::cout << "Synchronisation en cour" << std::endl;
    connexion_centrale(serie);
    attendre_jusqu_a_voir(serie, std::string(statut::mode_donnees));
    envoyer(serie, date.substr(0, taille_date_transferee));
    std::cout << "Syncronisation terminée" << std::endl;
}

std::string Quento::synchronisation_P(int serie, int horloge) {
    std::cout << "Synchronisation en cour" << std::endl;
    attendre_jusqu_a_voir(serie, std::string(statut::connecte));
    digitalWrite(broche::mode_donnees, niveau_haut);
    attendre_jusqu_a_voir(serie, std::string(statut::mode_donnees));
    const std::string date = lire_octets(serie, taille_date_transferee);
    digitalWrite(broche::mode_donnees, niveau_bas);
    delay(pause_ms::mode_donnees);
    envoyer(serie, commande::fin_liaison);
    delay(pause_ms::apres_fin_liaison);
    serialFlush(serie);
    ecriture_RTC(horloge, date);
    return date;
}
