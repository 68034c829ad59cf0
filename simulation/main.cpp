// quento-simulation: the central program on a simulated two-board installation. See --aide.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "simulation/installation.h"
#include "simulation/options.h"

int main(int argc, char** argv) {
    // The boards' clocks run in UTC, whatever this machine's time zone.
    setenv("TZ", "UTC0", 1);
    tzset();

    const auto lecture = lire_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!lecture.options) {
        std::cerr << "quento-simulation: " << lecture.erreur << "\nTry 'quento-simulation --aide'.\n";
        return statut_simulation::usage;
    }
    const options_simulation& options = *lecture.options;
    if (options.aide) {
        std::cout << texte_aide();
        return EXIT_SUCCESS;
    }

    scenario choisi = options.choisi;
    choisi.conserver = false;  // a long run must not grow: the trace and the console see it all
    installation simulee(choisi);

    std::ofstream trace;
    if (options.fichier_trace) {
        trace.open(*options.fichier_trace);
        if (!trace) {
            std::cerr << "quento-simulation: cannot write " << *options.fichier_trace << "\n";
            return statut_simulation::usage;
        }
        simulee.tracer(trace);
    }
    simulee.renvoyer_console_centrale(std::cout.rdbuf(), std::cerr.rdbuf());
    const bilan_installation bilan = simulee.executer();
    std::cout.flush();
    return bilan.statut_processus();
}
