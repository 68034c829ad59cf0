#include "central/boucle_tentatives.h"

#include "central/date_systeme.h"
#include "central/echange_central.h"
#include "central/temp.h"
#include "node/poste/ouverture_poste.h"
#include "node/quento.h"

namespace {

enum class fin_tentative { echec_peripherique, probleme_connexion, termine };

// One attempt. The handles it opens are given back when it ends, whatever the outcome, so that
// a run that starts over many times does not pile up descriptors.
fin_tentative tentative() {
    Quento quento;
    const auto poste = ouvrir_poste();
    if (!poste) {
        return fin_tentative::echec_peripherique;
    }

    temp = date_systeme();

    lignes_au_depart();
    quento.ecriture_RTC(poste->horloge.valeur(), temp);

    return echange_central(quento, poste->serie.valeur(), temp) == issue_echange::echange_termine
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
