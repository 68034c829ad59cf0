// The command line of quento-centrale: nothing for a run as it has always been, or --config,
// --ecouter, --aide / --help, --version.
#pragma once

#include <optional>
#include <string>
#include <vector>

inline constexpr int statut_ligne_commande = 2;

struct options_centrale {
    bool aide = false;
    bool version = false;
    std::optional<std::string> configuration;  // --config FICHIER
    std::optional<unsigned> ecoute_ms;         // --ecouter DURÉE
};

// The options, or the one line for standard error that says what is wrong and how to call.
struct lecture_options_centrale {
    std::optional<options_centrale> options;
    std::string erreur;
};

// `arguments` without the program's name.
lecture_options_centrale lire_options_centrale(const std::vector<std::string>& arguments);

// What --aide prints.
const char* texte_aide_centrale();
