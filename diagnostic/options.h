// The command line of quento-diagnostic: no argument, or --aide / --help, or --version.
#pragma once

#include <string>
#include <vector>

struct lecture_options {
    bool valide = true;
    bool aide = false;
    bool version = false;
    std::string erreur;  // when not valide: the lines for stderr
};

lecture_options lire_options(const std::vector<std::string>& arguments);

// What --aide prints.
std::string texte_aide();
