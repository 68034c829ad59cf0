#include "emulation/horloge_arretee.h"

int horloge_arretee::lire_octet(int registre) {
    if (registre < 0 || registre >= nombre_registres) {
        return -1;
    }
    return registres_[registre];
}

bool horloge_arretee::ecrire_octet(int registre, int valeur) {
    if (registre < 0 || registre >= nombre_registres) {
        return false;
    }
    registres_[registre] = static_cast<std::uint8_t>(valeur);
    return true;
}
