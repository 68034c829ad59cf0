// A configuration file's lines, « clé = valeur » with « # » starting a comment, as the central's
// peers file and the publisher's configuration both read them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Spaces, tabs, and the carriage return an editor on another system may leave at a line's end.
inline constexpr std::string_view blancs_configuration = " \t\r";

inline std::string_view rogner(std::string_view texte) {
    const std::size_t debut = texte.find_first_not_of(blancs_configuration);
    if (debut == std::string_view::npos) {
        return {};
    }
    const std::size_t fin = texte.find_last_not_of(blancs_configuration);
    return texte.substr(debut, fin - debut + 1);
}

// The first line of `texte`, trimmed; `texte` then starts after it.
inline std::string_view ligne_suivante(std::string_view& texte) {
    const std::size_t fin = texte.find('\n');
    const std::string_view ligne = rogner(texte.substr(0, fin));
    texte = fin == std::string_view::npos ? std::string_view{} : texte.substr(fin + 1);
    return ligne;
}

// A line to skip: blank, or a comment.
inline bool ligne_vide(std::string_view ligne) { return ligne.empty() || ligne.front() == '#'; }

struct cle_valeur {
    std::string_view cle, valeur;  // trimmed
};

// The key and value of a line that is neither blank nor a comment; nothing without its "=".
inline std::optional<cle_valeur> lire_cle_valeur(std::string_view ligne) {
    const std::size_t egal = ligne.find('=');
    if (egal == std::string_view::npos) {
        return std::nullopt;
    }
    return cle_valeur{rogner(ligne.substr(0, egal)), rogner(ligne.substr(egal + 1))};
}
