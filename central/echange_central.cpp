#include "central/echange_central.h"

#include <iostream>

#include "central/ligne_resultat.h"
#include "commun/textes_centrale.h"

issue_echange echange_central(Quento& quento, int serie, const std::string& date) {
    quento.initialisation_centrale(serie);
    const std::string rapport = quento.connexion_centrale(serie);
    if (probleme_connexion(rapport)) {
        std::cerr << textes_centrale::problemes_connexion << std::endl;
        return issue_echange::probleme_connexion;
    }
    const std::string adresse = adresse_pair(rapport);
    const int figure = figure_signal(rapport);
    const std::string recu = quento.recevoir_data(serie, date);
    std::cout << ligne_resultat(charge_affichee(recu), figure, adresse) << std::flush;
    return issue_echange::echange_termine;
}
