// What the publisher sends: the topics under the board's prefix, the JSON of a run and of the
// last reading, and the Home Assistant discovery messages that make one device of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commun/date_iso.h"
#include "commun/json.h"
#include "publication/configuration.h"
#include "journal/execution.h"

// The topics under the prefix, once.
namespace sujets {
inline constexpr std::string_view etat = "etat";                  // the last reading, retained
inline constexpr std::string_view execution = "execution";        // each run, retained: the last outcome
inline constexpr std::string_view disponibilite = "disponibilite";  // online / offline (the will)
}  // namespace sujets

// Availability as Home Assistant reads it by default.
inline constexpr std::string_view en_ligne = "online";
inline constexpr std::string_view hors_ligne = "offline";

struct message_mqtt {
    std::string sujet;
    std::string contenu;
    bool retenu = true;
};

std::string sujet(const configuration_publication& configuration, std::string_view nom);

// {"date":…,"temperature":…,"charge":…,"signal":…,"adresse":…}: a reading's state.
std::string contenu_etat(const execution& lecture);

// {"date":…,"resultat":…,"problemes_connexion":…,"charge":…,"temperature":…,"signal":…,
//  "adresse":…,"message":…}: the names of quento-releves --json.
std::string contenu_execution(const execution& run);

inline constexpr std::string_view modele_central = "Nœud central";
inline constexpr std::string_view modele_peripherique = "Nœud périphérique";

// One Home Assistant device and the topics its entities read.
struct appareil_mqtt {
    std::string sujet_etat;       // the last reading, retained
    std::string sujet_execution;  // each run, retained
    std::string identifiant;      // the device's identifier, its entities' unique_id before their name
    std::string nom;
    std::string modele;
};

// Without a list of peers, the board's one device, under the prefix itself (as it always was).
appareil_mqtt appareil_de_la_carte(const configuration_publication& configuration);
// A listed peer: its topics under <prefix>/<ADDRESS>/, its id <id>_<address>, its name from the list.
appareil_mqtt appareil_du_pair(const configuration_publication& configuration, const pair_configure& pair);
// Every device: one per listed peer, or the board's.
std::vector<appareil_mqtt> appareils(const configuration_publication& configuration);

// The messages of one run, in the order they are sent: the run, then the state if it is a
// reading. With peers listed, once for each peer it read, on that peer's topics (the board's for
// an address not listed); a run that read none, on every listed peer's `execution`.
std::vector<message_mqtt> messages_execution(const configuration_publication& configuration,
                                             const execution& run);

// The retained discovery messages: temperature, signal figure and last outcome, for each device;
// a reading's figures expire after `expiration_s`.
std::vector<message_mqtt> messages_decouverte(const configuration_publication& configuration,
                                              std::string_view version);
