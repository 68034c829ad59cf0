#include "node/link/attente_bornee.h"

#include <string>

#include "board/board.h"

bool attendre_au_plus(int serie, std::string_view texte, unsigned duree_ms) {
    const unsigned debut = millis();
    std::string derniers;  // the last bytes read, at most as many as `texte` has
    while (millis() - debut < duree_ms) {
        const int octet = serialGetchar(serie);
        if (octet < 0) {
            derniers.clear();
            continue;
        }
        derniers += static_cast<char>(octet);
        if (derniers.size() > texte.size()) {
            derniers.erase(0, derniers.size() - texte.size());
        }
        if (derniers == texte) {
            return true;
        }
    }
    return false;
}
