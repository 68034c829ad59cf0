// One line of the module's scan output, as the RN4020 prints it for each advertiser it hears
// between "F" and "X": ADDRESS "," TYPE ["," NAME ["," SERVICES]] "," RSSI, ended by "\r\n".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ligne_scan {
inline constexpr std::size_t chiffres_adresse = 12;
inline constexpr std::size_t longueur_nom_max = 20;      // the module's name: "SN" takes 20 characters
inline constexpr std::size_t longueur_services_max = 64;  // UUIDs in hexadecimal: two 128-bit ones
inline constexpr std::size_t chiffres_signal = 2;        // RSSI: "-" and two hexadecimal digits
// The longest line the module prints for one advertiser; anything longer is not one of its lines.
inline constexpr std::size_t longueur_max =
    chiffres_adresse + 1 + 1 + 1 + longueur_nom_max + 1 + longueur_services_max + 1 + 1 + chiffres_signal;
}  // namespace ligne_scan

struct annonce_entendue {
    std::string adresse;   // 12 upper-case hexadecimal digits
    bool aleatoire = false;  // address type 1 (random); 0 is public
    int signal = 0;        // dBm, as the line gives it: "-4F" is -79
    std::string nom;       // the advertised name, empty when there is none
};

// The advertiser of one scan line, its line end removed; nothing unless the whole line has the
// form above (any other text of the module, a cut or garbled line, a line too long).
std::optional<annonce_entendue> lire_ligne_scan(std::string_view ligne);
