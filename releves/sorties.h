// What quento-releves prints of the runs: the table and its summary, CSV, JSON Lines, the
// freshness check, the picture. The runs come in the journal's order, oldest first.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "journal/execution.h"

// Bytes made text: UTF-8 text stays, a backslash is doubled, any other byte (a control byte, a
// byte that is not UTF-8, such as a silent peer's 0xFF) becomes \xHH.
std::string texte_echappe(std::string_view octets);

// The CSV header, which scripts rely on.
inline constexpr std::string_view entete_csv = "date,resultat,problemes_connexion,charge,temperature,signal,adresse,message";

void ecrire_tableau(const std::vector<execution>& runs, std::int64_t maintenant_us, std::ostream& sortie);
// The summary line alone: runs, readings, failures, temperatures, the last reading and its age.
std::string resume(const std::vector<execution>& runs, std::int64_t maintenant_us);
void ecrire_csv(const std::vector<execution>& runs, std::ostream& sortie);
void ecrire_json(const std::vector<execution>& runs, std::ostream& sortie);

struct verification {
    bool fraiche = false;
    std::string ligne;  // with its line end
};
// Is the last reading younger than the duration?
verification verifier(const std::vector<execution>& runs, std::int64_t duree_us, std::int64_t maintenant_us);
