#include "central/ligne_resultat.h"

#include <sstream>

namespace {
constexpr std::size_t taille_adresse = 12;
constexpr std::size_t position_drapeau = 12;
constexpr char drapeau_delai_depasse = '1';
constexpr std::size_t position_signal = 14;
constexpr std::size_t taille_signal = 2;
constexpr std::size_t debut_charge = 2;
constexpr std::size_t taille_charge = 4;

std::string partie(const std::string& texte, std::size_t debut, std::size_t taille) {
    return debut < texte.size() ? texte.substr(debut, taille) : std::string();
}
}  // namespace

bool probleme_connexion(const std::string& rapport) {
    return rapport.size() <= position_drapeau || rapport[position_drapeau] == drapeau_delai_depasse;
}

std::string adresse_pair(const std::string& rapport) { return partie(rapport, 0, taille_adresse); }

int figure_signal(const std::string& rapport) {
    std::istringstream chiffres(partie(rapport, position_signal, taille_signal));
    int valeur = 0;
    chiffres >> std::hex >> valeur;
    return chiffres.fail() ? 0 : -valeur;
}

std::string charge_affichee(const std::string& recu) {
    return partie(recu, debut_charge, taille_charge);
}

std::string ligne_resultat(const std::string& charge, int figure, const std::string& adresse) {
    return charge + "\t" + std::to_string(figure) + "\t" + adresse + "\n";
}
