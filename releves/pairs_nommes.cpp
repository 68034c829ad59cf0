/*
 * Translates between peers' addresses and configured names, and ranks peers by their place in the
 * configuration, with unlisted peers handled without error.
 */
#include "releves/pairs_nommes.h"

std::string pairs_nommes::affiche(std::string_view adresse) const {
    const pair_configure* pair = configuration_.trouver(adresse);
    if (pair == nullptr || pair->nom.empty()) {
        return std::string(adresse);
    }
    return std::string(adresse) + " (" + pair->nom + ")";
}

std::optional<std::string> pairs_nommes::adresse_de(std::string_view texte) const {
    // A name first: "cafe00c0ffee" could be both, and the user who named a peer so meant it.
    for (const pair_configure& pair : configuration_.pairs) {
        if (!pair.nom.empty() && pair.nom == texte) {
            return pair.adresse;
        }
    }
    return adresse_normalisee(texte);
}

// The subtraction needs trouver to return a pointer into pairs itself, not to a copy. With three
// listed peers, ranks are 0 to 2 and an unlisted one gets 3.
std::size_t pairs_nommes::rang(std::string_view adresse) const {
    const pair_configure* pair = configuration_.trouver(adresse);
    return pair == nullptr ? configuration_.pairs.size()
                           : static_cast<std::size_t>(pair - configuration_.pairs.data());
}
