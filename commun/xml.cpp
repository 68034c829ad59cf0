#include "commun/xml.h"

#include "commun/utf8.h"

namespace {

constexpr std::string_view remplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
// U+FFFE and U+FFFF: valid UTF-8, yet no XML character.
constexpr std::string_view non_caracteres[] = {"\xEF\xBF\xBE", "\xEF\xBF\xBF"};

bool caractere_xml(std::string_view sequence) {
    if (sequence.size() == 1) {
        const auto octet = static_cast<unsigned char>(sequence[0]);
        return octet >= 0x20 || octet == '\t' || octet == '\n' || octet == '\r';
    }
    return sequence != non_caracteres[0] && sequence != non_caracteres[1];
}

}  // namespace

std::string texte_xml(std::string_view texte) {
    std::string sortie;
    sortie.reserve(texte.size());
    while (!texte.empty()) {
        const std::size_t longueur = sequence_utf8(texte);
        const std::string_view sequence = texte.substr(0, longueur > 0 ? longueur : 1);
        switch (sequence[0]) {
        case '&':
            sortie += "&amp;";
            break;
        case '<':
            sortie += "&lt;";
            break;
        case '>':
            sortie += "&gt;";
            break;
        case '"':
            sortie += "&quot;";
            break;
        default:
            sortie += longueur > 0 && caractere_xml(sequence) ? sequence : remplacement;
        }
        texte.remove_prefix(sequence.size());
    }
    return sortie;
}
