#include "board/simulee/console_routee.h"

#include <iostream>
#include <string_view>

console_routee::console_routee()
    : sortie_(canal_console::sortie, std::cout.rdbuf()), erreur_(canal_console::erreur, std::cerr.rdbuf()) {
    std::cout.rdbuf(&sortie_);
    std::cerr.rdbuf(&erreur_);
}

console_routee::~console_routee() {
    std::cout.rdbuf(sortie_.origine());
    std::cerr.rdbuf(erreur_.origine());
}

std::streamsize console_routee::aiguillage::xsputn(const char* s, std::streamsize n) {
    if (console_carte* console = console_courante(); console != nullptr) {
        console->ecrire(canal_, std::string_view(s, static_cast<std::size_t>(n)));
        return n;
    }
    return origine_ != nullptr ? origine_->sputn(s, n) : n;
}

int console_routee::aiguillage::sync() {
    if (console_courante() == nullptr && origine_ != nullptr) {
        return origine_->pubsync();
    }
    return 0;
}
