#include "scenario/peripheriques.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

// The boards past the first, in turn: a room nearer, one further, one warmer... Whole and half
// degrees: the peer's payload shows one decimal, so each result line shows the figure written here.
struct piece {
    int signal_dbm;
    double temperature;
};
constexpr std::array<piece, peripheriques_max - 1> pieces{{
    {-70, 19.0},
    {-84, 23.5},
    {-65, 17.0},
    {-88, 25.0},
    {-74, 20.5},
    {-92, 16.5},
    {-61, 22.0},
}};

constexpr std::size_t chiffres_numero = 4;  // an unlisted board's address: the first's, its last 4 digits counted on

std::string adresse_suivante(const std::string& premiere, std::size_t numero) {
    const std::string debut = premiere.substr(0, premiere.size() - chiffres_numero);
    const unsigned long fin = std::strtoul(premiere.substr(premiere.size() - chiffres_numero).c_str(), nullptr, 16);
    char texte[8];
    std::snprintf(texte, sizeof texte, "%04lX", (fin + numero) & 0xFFFFul);
    return debut + texte;
}

}  // namespace

profil_peripherique profil_du_peripherique(const scenario& s, std::size_t numero) {
    profil_peripherique p{.nom = "peripherique",
                          .adresse = s.adresse_pair,
                          .signal_dbm = s.signal_pair,
                          .temperature = s.temperature_pair};
    if (numero > 0) {
        const piece& autre = pieces[(numero - 1) % pieces.size()];
        p.nom += std::to_string(numero + 1);
        p.adresse = adresse_suivante(s.adresse_pair, numero);
        p.signal_dbm = autre.signal_dbm;
        p.temperature = autre.temperature;
    }
    // The listed peers, in order; "--adresse" still names the first board, to show a file that
    // lists some other board.
    if (s.configuration && numero < s.configuration->pairs.size() && !(numero == 0 && s.adresse_pair_donnee)) {
        p.adresse = s.configuration->pairs[numero].adresse;
    }
    return p;
}
