#include "simulation/synchronisation_centrale.h"

#include <string>

#include "central/boucle_tentatives.h"
#include "central/date_systeme.h"
#include "node/poste/ouverture_poste.h"
#include "node/quento.h"

int synchronisation_centrale() {
    const auto poste = ouvrir_poste();
    if (!poste) {
        return statut_echec_peripherique;
    }
    lignes_au_depart();
    const std::string date = date_systeme();
    Quento quento;
    quento.initialisation_centrale(poste->serie.valeur());
    quento.synchronisation_C(poste->serie.valeur(), date);
    return statut_termine;
}
