// The peripheral node's program: without an argument it sends its sensor's reading to the
// central once, then stops its module. See --aide.
#include <iostream>
#include <string>
#include <vector>

#include "peripherique/adresse_module.h"
#include "peripherique/options.h"
#include "peripherique/programme_peripherique.h"

int main(int argc, char** argv) {
    const lecture_options_peripherique lues =
        lire_options_peripherique(std::vector<std::string>(argv + 1, argv + argc));
    if (!lues.action) {
        std::cerr << lues.erreur;
        return statut_peripherique_usage;
    }
    switch (*lues.action) {
        case action_peripherique::aide:
            std::cout << aide_peripherique();
            return statut_peripherique_termine;
        case action_peripherique::version:
            std::cout << "quento-peripherique " << QUENTO_VERSION << '\n';
            return statut_peripherique_termine;
        case action_peripherique::adresse:
            return afficher_adresse_module(std::cout, std::cerr);
        case action_peripherique::echange:
            break;
    }
    return programme_peripherique(conduite_peripherique::donnees);
}
