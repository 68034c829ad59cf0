// The command line of quento-publication.
#pragma once

#include <string>
#include <vector>

#include "publication/processus_journal.h"

struct options_publication {
    std::string configuration;  // --config; empty: the default file
    source_journal source;      // --fichier, --repertoire
    std::string etat;           // --etat: where the cursor is kept; empty: $STATE_DIRECTORY
    bool une_fois = false;      // --une-fois
    bool aide = false;
    bool version = false;
};

struct lecture_options {
    options_publication options;
    std::string erreur;  // set for a bad command line
};

lecture_options lire_options(const std::vector<std::string>& arguments);

extern const char* const texte_aide;
