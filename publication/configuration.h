// The publisher's configuration: one file of "clé = valeur" lines, /etc/quento/publication.conf,
// read before anything else so that a wrong setting is told in one line and nothing starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commun/configuration_centrale.h"

// How long Home Assistant shows a reading before it shows the sensor unavailable: two quarter-hours
// of quento-centrale.timer and the central unit's bound (TimeoutStartSec=10min), so that one
// missed reading is not an outage and two are.
inline constexpr std::int64_t expiration_par_defaut_s = 2 * 15 * 60 + 10 * 60;
inline constexpr const char* configuration_centrale_par_defaut = "/etc/quento/centrale.conf";

struct configuration_publication {
    bool actif = false;                   // actif = oui: the package ships it off
    std::string hote;                     // the broker's name or address
    int port = 0;                         // 0: 1883, or 8883 with TLS
    bool tls = false;
    std::string fichier_ac;               // the CA that signed the broker's certificate
    std::string utilisateur;
    std::string mot_de_passe;             // given here, or read from fichier_mot_de_passe
    std::string prefixe;                  // topics' prefix, quento/<hostname> by default
    std::string prefixe_decouverte = "homeassistant";
    std::string identifiant;              // the MQTT client id and the device's id, from the prefix
    std::int64_t expiration_s = expiration_par_defaut_s;  // expire_after of the readings, 0: never
    std::string configuration_centrale = configuration_centrale_par_defaut;  // the central's peers
    std::vector<pair_configure> pairs;    // read from it: one device each; none, one device as before

    int port_effectif() const { return port != 0 ? port : (tls ? 8883 : 1883); }
};

// A configuration read, or the one line saying what is wrong and where.
struct lecture_configuration {
    std::optional<configuration_publication> configuration;
    std::string erreur;
};

// Reads the text of a configuration file. `nom_fichier` names it in messages; `nom_hote` makes
// the default prefix; a password file named in it is read through `lire_fichier`.
lecture_configuration lire_configuration(std::string_view texte, std::string_view nom_fichier,
                                         std::string_view nom_hote,
                                         std::optional<std::string> (*lire_fichier)(const std::string&));

// The id Home Assistant and the broker know this board by: the prefix's characters outside
// [a-zA-Z0-9_-] turned into "_" (a discovery topic allows nothing else).
std::string identifiant_depuis_prefixe(std::string_view prefixe);
