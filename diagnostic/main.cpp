// quento-diagnostic: what the programs will meet on this board. See --aide.
#include <iostream>
#include <string>
#include <vector>

#include "diagnostic/diagnostic.h"
#include "diagnostic/options.h"

int main(int argc, char** argv) {
    const lecture_options lues = lire_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!lues.valide) {
        std::cerr << lues.erreur;
        return statut_diagnostic::usage;
    }
    if (lues.aide) {
        std::cout << texte_aide();
        return statut_diagnostic::tout_va_bien;
    }
    if (lues.version) {
        std::cout << "quento-diagnostic " << QUENTO_VERSION << '\n';
        return statut_diagnostic::tout_va_bien;
    }
    const sondes_noyau noyau;
    return diagnostiquer(noyau, std::cout);
}
