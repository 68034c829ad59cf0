#include "node/devices/date_ctime.h"

#include <array>
#include <cstddef>

namespace {

// Character positions, counted from 0, in "Www Mmm dd hh:mm:ss yyyy".
namespace position {
constexpr std::size_t jour_semaine = 0;  // 0..2
constexpr std::size_t mois = 4;          // 4..6
constexpr std::size_t jour = 8;          // 8..9, tens padded with a space
constexpr std::size_t heures = 11;       // 11..12
constexpr std::size_t minutes = 14;      // 14..15
constexpr std::size_t secondes = 17;     // 17..18
constexpr std::size_t siecle = 20;       // 20..21
constexpr std::size_t annee = 22;        // 22..23, the year within its century
constexpr std::size_t fin = 24;
}  // namespace position

constexpr std::size_t taille_nom = 3;

struct nom_numero {
    std::string_view nom;
    int numero;
};

constexpr std::array<nom_numero, 7> jours_semaine{{
    {"Mon", 1}, {"Tue", 2}, {"Wed", 3}, {"Thu", 4}, {"Fri", 5}, {"Sat", 6}, {"Sun", 7},
}};

constexpr std::array<nom_numero, 12> mois_annee{{
    {"Jan", 1}, {"Feb", 2}, {"Mar", 3}, {"Apr", 4}, {"May", 5}, {"Jun", 6},
    {"Jul", 7}, {"Aug", 8}, {"Sep", 9}, {"Oct", 10}, {"Nov", 11}, {"Dec", 12},
}};

template <std::size_t N>
std::optional<int> numero_du_nom(const std::array<nom_numero, N>& table, std::string_view nom) {
    for (const auto& entree : table) {
        if (entree.nom == nom) {
            return entree.numero;
        }
    }
    return std::nullopt;
}

std::optional<int> chiffre(char c) {
    if (c < '0' || c > '9') {
        return std::nullopt;
    }
    return c - '0';
}

// Two digits at `debut`; the tens may be a space when `dizaine_espace` says so.
std::optional<int> nombre_deux_chiffres(std::string_view texte, std::size_t debut,
                                        bool dizaine_espace = false) {
    const char dizaine = texte[debut];
    const auto dizaines = (dizaine_espace && dizaine == ' ') ? std::optional<int>(0)
                                                             : chiffre(dizaine);
    const auto unites = chiffre(texte[debut + 1]);
    if (!dizaines || !unites) {
        return std::nullopt;
    }
    return *dizaines * 10 + *unites;
}

std::optional<int> dans(std::optional<int> valeur, int min, int max) {
    if (!valeur || *valeur < min || *valeur > max) {
        return std::nullopt;
    }
    return valeur;
}

}  // namespace

std::optional<champs_date> lire_date_ctime(std::string_view texte) {
    if (texte.size() < position::fin) {
        return std::nullopt;
    }
    const auto jour_semaine =
        numero_du_nom(jours_semaine, texte.substr(position::jour_semaine, taille_nom));
    const auto mois = numero_du_nom(mois_annee, texte.substr(position::mois, taille_nom));
    const auto jour = dans(nombre_deux_chiffres(texte, position::jour, true), 1, 31);
    const auto heures = dans(nombre_deux_chiffres(texte, position::heures), 0, 23);
    const auto minutes = dans(nombre_deux_chiffres(texte, position::minutes), 0, 59);
    const auto secondes = dans(nombre_deux_chiffres(texte, position::secondes), 0, 60);
    const auto siecle = nombre_deux_chiffres(texte, position::siecle);
    const auto annee = nombre_deux_chiffres(texte, position::annee);
    if (!jour_semaine || !mois || !jour || !heures || !minutes || !secondes || !siecle ||
        !annee) {
        return std::nullopt;
    }
    return champs_date{*secondes, *minutes, *heures, *jour_semaine, *jour, *mois, *annee};
}
