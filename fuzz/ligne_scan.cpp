// Fuzz target: the scan line reader, fed whatever a module's UART may carry between "F" and "X".
//
// Input: any bytes, read as the scan reads them, lines ended by "\r" or "\n"; the whole input is
// also read as one line.
//
// Properties, checked on every line:
// - no crash, no sanitizer report;
// - an advertiser comes only from a line no longer than the module prints, that starts with its
//   12 hexadecimal digits and a comma, then its type ("0" or "1") and a comma, and ends with a
//   comma, "-" and two hexadecimal digits: the address is those digits in upper case, the type
//   that digit, the signal minus those two digits;
// - a name read is the third field of the line, printable, at most 20 characters;
// - reading the same line again gives the same advertiser.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "node/link/ligne_scan.h"

namespace {

void exiger(bool condition) {
    if (!condition) {
        std::abort();
    }
}

int chiffre(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

char majuscule(char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; }

void verifier(std::string_view ligne) {
    const auto annonce = lire_ligne_scan(ligne);
    if (!annonce) {
        return;
    }
    exiger(ligne.size() <= ligne_scan::longueur_max);
    exiger(ligne.size() >= ligne_scan::chiffres_adresse + 6);  // ",0," and "-4F"
    exiger(annonce->adresse.size() == ligne_scan::chiffres_adresse);
    for (std::size_t i = 0; i < ligne_scan::chiffres_adresse; ++i) {
        exiger(chiffre(ligne[i]) >= 0);
        exiger(annonce->adresse[i] == majuscule(ligne[i]));
    }
    exiger(ligne[12] == ',' && ligne[14] == ',');
    exiger(ligne[13] == (annonce->aleatoire ? '1' : '0'));
    const std::string_view fin = ligne.substr(ligne.size() - 4);
    exiger(fin[0] == ',' && fin[1] == '-' && chiffre(fin[2]) >= 0 && chiffre(fin[3]) >= 0);
    exiger(annonce->signal == -(chiffre(fin[2]) * 16 + chiffre(fin[3])));
    exiger(annonce->nom.size() <= ligne_scan::longueur_nom_max);
    if (!annonce->nom.empty()) {
        exiger(ligne.substr(15, annonce->nom.size()) == annonce->nom);
        exiger(ligne[15 + annonce->nom.size()] == ',');
        for (const char c : annonce->nom) {
            exiger(c >= ' ' && c <= '~');
        }
    }
    const auto encore = lire_ligne_scan(ligne);
    exiger(encore && encore->adresse == annonce->adresse && encore->aleatoire == annonce->aleatoire &&
           encore->signal == annonce->signal && encore->nom == annonce->nom);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
    verifier(texte);
    std::size_t debut = 0;
    for (std::size_t i = 0; i <= texte.size(); ++i) {
        if (i == texte.size() || texte[i] == '\r' || texte[i] == '\n') {
            verifier(texte.substr(debut, i - debut));
            debut = i + 1;
        }
    }
    return 0;
}
