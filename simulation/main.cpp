// quento-simulation: the central program on a simulated two-board installation. See --aide.
#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/installation.h"
#include "simulation/options.h"
#include "simulation/sorties_liees.h"

namespace {

// The options that only say where the views go: not part of the scenario's name.
constexpr std::array<std::string_view, 3> options_de_sortie{"--trace", "--vcd", "--chronogramme"};

// The picture's title: the command line without its output files.
std::string titre(const std::vector<std::string>& arguments) {
    std::string resultat = "quento-simulation";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        bool sortie = false;
        for (const auto o : options_de_sortie) {
            sortie = sortie || arguments[i] == o;
        }
        if (sortie) {
            ++i;
        } else {
            resultat += " " + arguments[i];
        }
    }
    return resultat;
}

}  // namespace

int main(int argc, char** argv) {
    // The boards' clocks run in UTC, whatever this machine's time zone.
    setenv("TZ", "UTC0", 1);
    tzset();

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto lecture = lire_options(arguments);
    if (!lecture.options) {
        std::cerr << "quento-simulation: " << lecture.erreur << "\nTry 'quento-simulation --aide'.\n";
        return statut_simulation::usage;
    }
    const options_simulation& options = *lecture.options;
    if (options.aide) {
        std::cout << texte_aide();
        return EXIT_SUCCESS;
    }

    // Opened before the installation, closed after it: its views write until it is done.
    std::ofstream trace;
    std::ofstream vcd;
    std::ofstream chronogramme;
    const auto ouvrir = [](std::ofstream& fichier, const std::optional<std::string>& chemin) {
        if (chemin) {
            fichier.open(*chemin, std::ios::binary);
            if (!fichier) {
                std::cerr << "quento-simulation: cannot write " << *chemin << "\n";
                return false;
            }
        }
        return true;
    };
    if (!ouvrir(trace, options.fichier_trace) || !ouvrir(vcd, options.fichier_vcd) ||
        !ouvrir(chronogramme, options.fichier_chronogramme)) {
        return statut_simulation::usage;
    }

    scenario choisi = options.choisi;
    choisi.conserver = false;  // a long run must not grow: the views see it all
    installation simulee(choisi);
    if (options.fichier_trace) {
        simulee.tracer(trace);
    }
    if (options.fichier_vcd) {
        simulee.capturer(vcd);
    }
    if (options.fichier_chronogramme) {
        simulee.dessiner(chronogramme, titre(arguments));
    }
    sorties_liees sorties;
    simulee.renvoyer_console_centrale(sorties.sortie(), sorties.erreur());
    const bilan_installation bilan = simulee.executer();
    return bilan.statut_processus();
}
