#include "simulation/synchronisation_centrale.h"

#include <ctime>
#include <string>

#include "board/board.h"
#include "central/boucle_tentatives.h"
#include "central/ouverture_poste.h"
#include "node/quento.h"

int synchronisation_centrale() {
    const auto poste = ouvrir_poste();
    if (!poste) {
        return statut_echec_peripherique;
    }
    lignes_au_depart();
    const std::time_t maintenant = heure_systeme();
    const char* texte = std::ctime(&maintenant);
    const std::string date = texte != nullptr ? texte : "";

    Quento quento;
    quento.initialisation_centrale(poste->serie.valeur());
    quento.synchronisation_C(poste->serie.valeur(), date);
    return statut_termine;
}
