#include "node/link/attente_string.h"

#include "board/board.h"

namespace {
constexpr int delai_depasse = -1;  // serialGetchar found nothing within the read time-out
}

int attente_string(int serie, std::string attendu) {
    if (attendu.empty()) {
        return 0;
    }
    // Hunt for the first character; the module's echoes and other status lines fall through.
    for (;;) {
        const int octet = serialGetchar(serie);
        if (octet == delai_depasse) {
            return -1;
        }
        if (octet == static_cast<unsigned char>(attendu[0])) {
            break;
        }
    }
    for (std::size_t i = 1; i < attendu.size(); ++i) {
        const int octet = serialGetchar(serie);
        if (octet == delai_depasse || octet != static_cast<unsigned char>(attendu[i])) {
            return -1;
        }
    }
    return 0;
}

void attendre_jusqu_a_voir(int serie, const std::string& attendu) {
    while (attente_string(serie, attendu) != 0) {
    }
}
