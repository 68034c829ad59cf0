#include "commun/utf8.h"

std::size_t sequence_utf8(std::string_view octets) {
    if (octets.empty()) {
        return 0;
    }
    const auto premier = static_cast<unsigned char>(octets[0]);
    if (premier < 0x80) {
        return 1;
    }
    std::size_t longueur = 0;
    unsigned minimum = 0;
    unsigned valeur = 0;
    if (premier >= 0xC2 && premier <= 0xDF) {
        longueur = 2, minimum = 0x80, valeur = premier & 0x1Fu;
    } else if (premier >= 0xE0 && premier <= 0xEF) {
        longueur = 3, minimum = 0x800, valeur = premier & 0x0Fu;
    } else if (premier >= 0xF0 && premier <= 0xF4) {
        longueur = 4, minimum = 0x10000, valeur = premier & 0x07u;
    } else {
        return 0;
    }
    if (octets.size() < longueur) {
        return 0;
    }
    for (std::size_t i = 1; i < longueur; ++i) {
        const auto suite = static_cast<unsigned char>(octets[i]);
        if ((suite & 0xC0u) != 0x80u) {
            return 0;
        }
        valeur = (valeur << 6) | (suite & 0x3Fu);
    }
    const bool substitut = valeur >= 0xD800 && valeur <= 0xDFFF;
    return valeur >= minimum && valeur <= 0x10FFFF && !substitut ? longueur : 0;
}
