#include "board/simulee/puce_horloge.h"

int puce_horloge::lire_octet(int registre) {
    if (registre < 0 || registre >= nombre_registres) {
        return -1;
    }
    return registres_[registre];
}

bool puce_horloge::ecrire_octet(int registre, int valeur) {
    if (registre < 0 || registre >= nombre_registres) {
        return false;
    }
    registres_[registre] = static_cast<std::uint8_t>(valeur);
    return true;
}
