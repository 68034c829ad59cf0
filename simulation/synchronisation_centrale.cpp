#include "simulation/synchronisation_centrale.h"

#include <ctime>
#include <string>

#include "board/board.h"
#include "central/boucle_tentatives.h"
#include "node/quento.h"
#include "simulation/ouverture_poste.h"

int synchronisation_centrale() {
    const auto poste = ouvrir_poste();
    if (!poste) {
        return statut_echec_peripherique;
    }
    const std::time_t maintenant = heure_systeme();
    const char* texte = std::ctime(&maintenant);
    const std::string date = texte != nullptr ? texte : "";

    Quento quento;
    quento.initialisation_centrale(poste->serie.valeur());
    quento.synchronisation_C(poste->serie.valeur(), date);
    return statut_termine;
}
