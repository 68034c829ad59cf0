/*
 * Turns one line of scan text into an advertiser record, or into nothing at the first check that
 * fails. The line is cut at its commas, the number of parts tells which optional fields are
 * present, and each part is checked before it is copied. The parts are views into the caller's
 * text, while the returned record owns its strings.
 */
#include "node/link/ligne_scan.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char separateur = ',';
constexpr char type_public = '0';
constexpr char type_aleatoire = '1';
constexpr char signe_signal = '-';
constexpr std::size_t champs_min = 3;  // address, type, RSSI
constexpr std::size_t champs_max = 5;  // with a name and services
constexpr std::size_t chiffres_uuid_court = 4;

bool hexadecimal(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// True for an empty text too, so a caller that needs digits checks the length itself.
bool tout_hexadecimal(std::string_view texte) { return std::all_of(texte.begin(), texte.end(), hexadecimal); }

// Takes only a character that hexadecimal() accepts: lower-case letters follow upper-case ones in
// ASCII, so comparing with 'a' tells them apart.
int valeur_hexadecimale(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    return (c >= 'a' ? c - 'a' : c - 'A') + 10;
}

// Printable ASCII: what the module's name command takes.
bool imprimable(std::string_view texte, std::size_t longueur_max) {
    return texte.size() <= longueur_max &&
           std::all_of(texte.begin(), texte.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

std::vector<std::string_view> champs(std::string_view ligne) {
    std::vector<std::string_view> resultat;
    std::size_t debut = 0;
    // Stops at six parts, one more than allowed, which is enough for the caller to refuse the
    // line.
    while (resultat.size() <= champs_max) {
        const std::size_t fin = ligne.find(separateur, debut);
        resultat.push_back(ligne.substr(debut, fin == std::string_view::npos ? std::string_view::npos : fin - debut));
        if (fin == std::string_view::npos) {
            break;
        }
        debut = fin + 1;
    }
    return resultat;
}

}  // namespace

std::optional<annonce_entendue> lire_ligne_scan(std::string_view ligne) {
    if (ligne.size() > ligne_scan::longueur_max) {
        return std::nullopt;
    }
    const std::vector<std::string_view> parties = champs(ligne);
    if (parties.size() < champs_min || parties.size() > champs_max) {
        return std::nullopt;
    }
    const std::string_view adresse = parties[0];
    const std::string_view type = parties[1];
    const std::string_view signal = parties.back();
    // Lengths are tested before type[0] and signal[0] are read, since two commas in a row give an
    // empty field.
    if (adresse.size() != ligne_scan::chiffres_adresse || !tout_hexadecimal(adresse) || type.size() != 1 ||
        (type[0] != type_public && type[0] != type_aleatoire) || signal.size() != 1 + ligne_scan::chiffres_signal ||
        signal[0] != signe_signal || !tout_hexadecimal(signal.substr(1))) {
        return std::nullopt;
    }
    annonce_entendue annonce;
    if (parties.size() > champs_min) {
        if (!imprimable(parties[2], ligne_scan::longueur_nom_max)) {
            return std::nullopt;
        }
        annonce.nom = std::string(parties[2]);
    }
    if (parties.size() == champs_max) {
        // UUIDs in hexadecimal, 16-bit (4 digits) or 128-bit (32) ones.
        const std::string_view services = parties[3];
        // 32 is a multiple of 4, so one test fits both UUID sizes. The list is checked but not
        // kept in the result.
        if (services.size() > ligne_scan::longueur_services_max || services.size() % chiffres_uuid_court != 0 ||
            !tout_hexadecimal(services)) {
            return std::nullopt;
        }
    }
    annonce.adresse = std::string(adresse);
    std::transform(annonce.adresse.begin(), annonce.adresse.end(), annonce.adresse.begin(),
                   [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; });
    annonce.aleatoire = type[0] == type_aleatoire;
    // "-3A" gives -(3 * 16 + 10), that is -58.
    annonce.signal = -(valeur_hexadecimale(signal[1]) * 16 + valeur_hexadecimale(signal[2]));
    return annonce;
}
