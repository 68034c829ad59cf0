#include "central/boucle_pairs.h"

#include <iostream>

#include "central/boucle_tentatives.h"
#include "central/date_systeme.h"
#include "central/lecture_pair.h"
#include "central/temp.h"
#include "node/poste/ouverture_poste.h"
#include "node/quento.h"

std::optional<int> boucle_pairs(const configuration_centrale& configuration,
                                std::optional<std::uint64_t> limite_tentatives, unsigned fenetre_ms) {
    for (std::uint64_t faites = 0; !limite_tentatives || faites < *limite_tentatives; ++faites) {
        Quento quento;
        const auto poste = ouvrir_poste();
        if (!poste) {
            return statut_echec_peripherique;
        }
        temp = date_systeme();
        lignes_au_depart();
        quento.ecriture_RTC(poste->horloge.valeur(), temp);
        quento.initialisation_centrale(poste->serie.valeur());

        std::size_t lus = 0;
        for (const pair_configure& pair : configuration.pairs) {
            const lecture_pair lecture = lire_pair(poste->serie.valeur(), pair, temp, fenetre_ms);
            if (lecture.issue == issue_pair::lu) {
                std::cout << lecture.ligne << std::flush;
                ++lus;
            } else {
                std::cerr << message_pair_manque(pair, lecture.issue) << std::endl;
            }
        }
        if (lus == configuration.pairs.size()) {
            return statut_termine;
        }
        if (lus > 0) {
            return statut_lecture_partielle;
        }
        std::cerr << "Problèmes de connexion" << std::endl;
    }
    return std::nullopt;
}
