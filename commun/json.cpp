#include "commun/json.h"

#include <cstdio>

#include "commun/utf8.h"

namespace {

std::string point_echappe(unsigned char octet) {
    char texte[8];
    std::snprintf(texte, sizeof texte, "\\u%04x", octet);
    return texte;
}

}  // namespace

std::string chaine_json(std::string_view octets) {
    std::string texte = "\"";
    texte.reserve(octets.size() + 2);
    while (!octets.empty()) {
        const auto octet = static_cast<unsigned char>(octets[0]);
        std::size_t pris = 1;
        if (octet == '"' || octet == '\\') {
            texte += '\\';
            texte += static_cast<char>(octet);
        } else if (octet == '\n') {
            texte += "\\n";
        } else if (octet == '\t') {
            texte += "\\t";
        } else if (octet == '\r') {
            texte += "\\r";
        } else if (octet < 0x20 || octet == 0x7F) {
            texte += point_echappe(octet);
        } else if (const std::size_t longueur = sequence_utf8(octets); longueur > 0) {
            texte.append(octets.substr(0, longueur));
            pris = longueur;
        } else {
            texte += point_echappe(octet);
        }
        octets.remove_prefix(pris);
    }
    return texte + "\"";
}
