/*
 * Takes the run from its arguments to its exit status, in steps that each may end it: the command
 * line, help or version, the configuration, then one of three ways of working with the module.
 */
#include "central/programme_centrale.h"

#include <iostream>

#include "central/boucle_pairs.h"
#include "central/boucle_tentatives.h"
#include "central/ecoute.h"
#include "central/options.h"
#include "commun/configuration_centrale.h"

int programme_centrale(const std::vector<std::string>& arguments) {
    const lecture_options_centrale lecture = lire_options_centrale(arguments);
    if (!lecture.options) {
        std::cerr << lecture.erreur << std::flush;
        return statut_ligne_commande;
    }
    const options_centrale& options = *lecture.options;
    // Help comes before the rest: with --aide, a --config file is not even opened.
    if (options.aide) {
        std::cout << texte_aide_centrale() << std::flush;
        return statut_termine;
    }
    if (options.version) {
        std::cout << "quento-centrale " << QUENTO_VERSION << std::endl;
        return statut_termine;
    }

    // Read whole before any device is touched: a fault here leaves the module as it was.
    std::optional<configuration_centrale> configuration;
    if (options.configuration) {
        lecture_configuration_centrale lue = charger_configuration_centrale(*options.configuration);
        if (!lue.configuration) {
            std::cerr << "quento-centrale : " << lue.erreur << std::endl;
            return statut_configuration;
        }
        configuration = std::move(lue.configuration);
    }

    // Listening wins over reading, even when peers are listed; the null pointer says that no
    // configuration was given.
    if (options.ecoute_ms) {
        return ecouter(*options.ecoute_ms, configuration ? &*configuration : nullptr);
    }
    // A file that lists no peer leads to the same run as no file.
    if (configuration && !configuration->pairs.empty()) {
        return *boucle_pairs(*configuration);
    }
    return *boucle_tentatives();
}
