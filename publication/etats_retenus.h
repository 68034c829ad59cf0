// The last reading of each device, kept beside the cursor: a broker restarted without persistence
// has lost its retained copy, and Home Assistant would show "unknown" until the next reading.
// Following the journal, the publisher gives it again on every connection, as it gives discovery
// and availability.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct etat_retenu {
    std::string sujet;
    std::string contenu;
    std::int64_t instant_us = 0;  // the reading's time: too old, it is not given again
};

// One line a topic: the time, the payload (JSON, with no tab nor line end), the topic last.
std::string texte_etats(const std::vector<etat_retenu>& etats);
// Lines that do not read so are passed over: at worst a reading is not given again.
std::vector<etat_retenu> etats_du_texte(std::string_view texte);

// `etat` in place of the one of its topic, or beside the others.
void retenir(std::vector<etat_retenu>& etats, etat_retenu etat);

// Those to give again now: of a topic among `sujets`, and younger than `expiration_s` (all, at
// 0): an older one would show for current a reading that Home Assistant had let expire.
std::vector<etat_retenu> etats_a_redonner(const std::vector<etat_retenu>& etats, const std::vector<std::string>& sujets,
                                          std::int64_t maintenant_us, std::int64_t expiration_s);

inline constexpr const char* nom_fichier_etats = "etats";
