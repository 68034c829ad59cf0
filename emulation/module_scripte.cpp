#include "emulation/module_scripte.h"

#include <utility>

module_scripte::module_scripte(carte_simulee& carte) : carte_(carte) { carte_.brancher_module(this); }

module_scripte::~module_scripte() { carte_.brancher_module(nullptr); }

void module_scripte::a(instant quand, std::string octets, instant espacement) {
    if (espacement == 0) {
        carte_.horloge().planifier(quand, [this, octets = std::move(octets)] { carte_.livrer(octets); });
        return;
    }
    for (std::size_t i = 0; i < octets.size(); ++i) {
        carte_.horloge().planifier(quand + static_cast<instant>(i) * espacement,
                                   [this, octet = std::string(1, octets[i])] { carte_.livrer(octet); });
    }
}

void module_scripte::quand_recu(std::string debut, instant delai, std::string octets, unsigned fois) {
    regles_.push_back(regle{std::move(debut), delai, std::move(octets), fois});
}

void module_scripte::recu(std::string_view octets) {
    for (auto& regle : regles_) {
        if (regle.epuisee || !octets.starts_with(regle.debut)) {
            continue;
        }
        if (regle.restantes > 0 && --regle.restantes == 0) {
            regle.epuisee = true;
        }
        a(carte_.maintenant() + regle.delai, regle.octets);
    }
}
