#include "emulation/voisins.h"

#include <cstdio>

namespace {

// Past the six kinds, the same kinds again, a little later each round, so that two neighbours of
// one kind are not heard at the very same instant.
constexpr instant decalage_par_tour = millisecondes(7);
constexpr instant decouverte_par_tour = millisecondes(2);

std::string adresse_de(const genre_voisin& genre, unsigned numero) {
    char fin[8];
    std::snprintf(fin, sizeof fin, "%04X", (numero + 1) & 0xFFFFu);
    return std::string(genre.debut_adresse) + fin;
}

allure_radio allure_de(const genre_voisin& genre, unsigned numero) {
    const auto tour = static_cast<instant>(numero / genres_voisins.size());
    return {.decouverte = genre.decouverte + tour * decouverte_par_tour,
            .intervalle = genre.intervalle,
            .decalage = (genre.decalage + tour * decalage_par_tour) % genre.intervalle};
}

}  // namespace

voisin::voisin(radio_emulee& radio, unsigned numero)
    : radio_(radio), genre_(genres_voisins[numero % genres_voisins.size()]), adresse_(adresse_de(genre_, numero)) {
    radio_.ajouter(*this, allure_de(genre_, numero));
    radio_.annoncer(*this, true);
}

void voisin::delie(bool) { radio_.annoncer(*this, true); }

voisinage::voisinage(radio_emulee& radio, unsigned nombre) {
    for (unsigned i = 0; i < nombre; ++i) {
        voisins_.push_back(std::make_unique<voisin>(radio, i));
    }
}
