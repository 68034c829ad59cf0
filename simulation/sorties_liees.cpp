#include "simulation/sorties_liees.h"

#include <unistd.h>

namespace {
void tamponner(std::FILE* fichier) {
    // A person watching a terminal sees each line as it comes; a file or a pipe gets blocks.
    std::setvbuf(fichier, nullptr, isatty(fileno(fichier)) != 0 ? _IOLBF : _IOFBF, BUFSIZ);
}
}  // namespace

sorties_liees::sorties_liees() : sortie_(stdout, erreur_), erreur_(stderr, sortie_) {
    tamponner(stdout);
    tamponner(stderr);
}

sorties_liees::~sorties_liees() {
    sortie_.vider();
    erreur_.vider();
}

void sorties_liees::flux::vider() {
    if (en_attente_) {
        std::fflush(fichier_);
        en_attente_ = false;
    }
}

std::streamsize sorties_liees::flux::xsputn(const char* s, std::streamsize n) {
    autre_.vider();
    en_attente_ = true;
    return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), fichier_));
}
