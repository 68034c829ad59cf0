// The central's peers: /etc/quento/centrale.conf lists the peripheral boards the central reads,
// each known by its module's address and given a name for the readings and the hub. Read by
// quento-centrale, which connects to no one else, and by the programs that show its readings.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Peers read in one run: the bound the unit's time-out is drawn for.
inline constexpr std::size_t pairs_max = 8;
// A name is shown in a table's column and in Home Assistant's device list.
inline constexpr std::size_t longueur_nom_max = 32;  // characters, not bytes
// Larger than any list of eight peers with their comments: a file past it is not ours.
inline constexpr std::size_t taille_configuration_max = 64 * 1024;

struct pair_configure {
    std::string adresse;  // 12 upper-case hexadecimal digits, as the module prints it: 001EC0A1B2C3
    std::string nom;      // "salon"; empty when the line gives none
    std::size_t ligne = 0;  // where the file lists it, for the messages
};

struct configuration_centrale {
    std::vector<pair_configure> pairs;  // in the file's order, the order they are read in

    // The peer with this address (in the program's form), or none.
    const pair_configure* trouver(std::string_view adresse) const;
};

// A configuration read, or the one French line saying what is wrong and where.
struct lecture_configuration_centrale {
    std::optional<configuration_centrale> configuration;
    std::string erreur;
};

// "001ec0a1b2c3", "00:1E:C0:A1:B2:C3": the address in the program's form, 001EC0A1B2C3; nothing
// when the text is not 12 hexadecimal digits, alone or in six pairs joined by colons.
std::optional<std::string> adresse_normalisee(std::string_view texte);

// Reads the text of a configuration: lines « clé = valeur », « # » starting a comment, and one key,
// `pair = ADRESSE [NOM]`, once a peer. `nom_fichier` names the file in the messages.
lecture_configuration_centrale lire_configuration_centrale(std::string_view texte,
                                                           std::string_view nom_fichier);

// The file at `chemin`, opened and read as a configuration: missing, a folder, unreadable, too
// large or not text is said in one line naming the file.
lecture_configuration_centrale charger_configuration_centrale(const std::string& chemin);
