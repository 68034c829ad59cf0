// The options that shape the peer and the exchange: one table for the two programs that play
// the peer, quento-simulation and quento-jumeau, and the readers of their values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "commun/valeurs.h"
#include "scenario/scenario.h"

enum class lecture_option {
    autre,   // not one of them
    lue,     // taken, with its value if it has one
    fausse,  // one of them, but its value is missing or wrong: see the error
};
// Takes arguments[i] (and the value after it, moving i on) into `s` when it is one of them.
lecture_option lire_option_pair(const std::vector<std::string>& arguments, std::size_t& i, scenario& s,
                                std::string& erreur);

// Their lines in --help, under one heading or the other.
enum class rubrique_option { pair, echange, radio, modules };
std::string aide_options_pair(rubrique_option rubrique);

// The command-line errors both programs print for a value.
std::string valeur_manquante(const std::string& option);
std::string valeur_invalide(const std::string& option, const std::string& valeur);
