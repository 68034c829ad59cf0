#include "peripherique/programme_peripherique.h"

#include <string>

#include "node/poste/ouverture_poste.h"
#include "node/quento.h"

int programme_peripherique(conduite_peripherique conduite) {
    const auto poste = ouvrir_poste();
    if (!poste) {
        return statut_peripherique_echec;
    }
    lignes_au_depart();
    const int serie = poste->serie.valeur();
    Quento quento;
    quento.initialisation_p(serie);
    if (conduite == conduite_peripherique::synchronisation) {
        quento.synchronisation_P(serie, poste->horloge.valeur());
        return statut_peripherique_termine;
    }
    quento.connexion_p(serie);
    const std::string charge =
        conduite == conduite_peripherique::muet ? std::string() : quento.recup_temp(poste->capteur.valeur());
    quento.envoie_data(serie, charge);
    quento.deconnexion_p(serie);
    return statut_peripherique_termine;
}
