#include "node/link/canal_module.h"

#include "board/board.h"

void envoyer(int serie, std::string_view texte) {
    const std::string termine(texte);
    serialPuts(serie, termine.c_str());
}

std::string lire_octets(int serie, std::size_t nombre) {
    std::string octets(nombre, '\0');
    for (auto& octet : octets) {
        // The low byte of -1 is 0xFF: a time-out leaves that byte in the text.
        octet = static_cast<char>(static_cast<unsigned char>(serialGetchar(serie)));
    }
    return octets;
}

std::string jusqu_au_zero(const std::string& octets) {
    return octets.substr(0, octets.find('\0'));
}
