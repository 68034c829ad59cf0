#include "central/ecoute.h"

#include <algorithm>
#include <cerrno>
#include <iostream>

#include "board/board.h"
#include "central/boucle_tentatives.h"
#include "commun/texte_erreur.h"
#include "node/link/balayage.h"
#include "node/link/broches_module.h"
#include "node/poste/ouverture_poste.h"
#include "node/quento.h"

std::vector<annonce_entendue> entendus(int serie, unsigned duree_ms) {
    std::vector<annonce_entendue> liste;
    balayer(serie, duree_ms, [&](const annonce_entendue& annonce) {
        const auto deja = std::find_if(liste.begin(), liste.end(), [&](const annonce_entendue& a) {
            return a.adresse == annonce.adresse && a.aleatoire == annonce.aleatoire;
        });
        if (deja == liste.end()) {
            liste.push_back(annonce);
        } else {
            *deja = annonce;
        }
        return false;  // listen to the end of the window
    });
    return liste;
}

std::string ligne_ecoute(const annonce_entendue& annonce, const configuration_centrale* configuration) {
    std::string ligne = annonce.adresse + "\t" + (annonce.aleatoire ? "aléatoire" : "public") + "\t" +
                        std::to_string(annonce.signal) + "\t" + (annonce.nom.empty() ? "-" : annonce.nom);
    if (configuration != nullptr) {
        if (const pair_configure* pair = configuration->trouver(annonce.adresse)) {
            ligne += pair->nom.empty() ? "\tlisté" : "\tlisté : " + pair->nom;
        }
    }
    return ligne + "\n";
}

int ecouter(unsigned duree_ms, const configuration_centrale* configuration) {
    if (wiringPiSetup() == echec_wiringpi) {
        const int erreur = errno;
        std::cerr << "quento-centrale : lignes GPIO inaccessibles : " << texte_erreur(erreur) << std::endl;
        return statut_echec_peripherique;
    }
    pinMode(broche::reveil, mode_sortie);
    pinMode(broche::reveil_materiel, mode_sortie);
    pinMode(broche::mode_donnees, mode_sortie);
    const int ouvert = serialOpen(port_module, vitesse_module);
    const int erreur = errno;
    const poignee serie(ouvert, serialClose);
    if (!serie.valide()) {
        if (erreur == EBUSY) {
            std::cerr << "quento-centrale : le port " << port_module
                      << " est pris par un autre programme (quento-centrale.service ou "
                         "quento-peripherique.service en cours ?) : réessayez quand il a fini"
                      << std::endl;
        } else {
            std::cerr << "quento-centrale : impossible d'ouvrir le port " << port_module << " : "
                      << texte_erreur(erreur) << std::endl;
        }
        return statut_echec_peripherique;
    }
    lignes_au_depart();
    Quento().initialisation_centrale(serie.valeur());
    const std::vector<annonce_entendue> liste = entendus(serie.valeur(), duree_ms);
    for (const annonce_entendue& annonce : liste) {
        std::cout << ligne_ecoute(annonce, configuration);
    }
    std::cout << std::flush;
    if (liste.empty()) {
        std::cerr << "quento-centrale : aucun module entendu" << std::endl;
    }
    return statut_termine;
}
