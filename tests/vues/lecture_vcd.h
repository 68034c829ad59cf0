// A capture read back for the tests, as a logic analyzer's program would: the signals' values by
// name, and what a UART receiver on a line hears. Failures are gtest's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "vues/capture_vcd.h"

using chronologie = std::vector<std::pair<std::int64_t, std::string>>;  // (tick, value) from the start

// Every signal's values, by name. Time stamps must go strictly up.
inline std::map<std::string, chronologie> lire_vcd(const std::string& texte) {
    std::map<std::string, std::string> noms;
    std::map<std::string, chronologie> signaux;
    std::istringstream entree(texte);
    std::string ligne;
    std::int64_t t = 0;
    bool premiere = true;
    while (std::getline(entree, ligne)) {
        if (ligne.starts_with("$var ")) {
            std::istringstream mots(ligne);
            std::string var, type, largeur, id, nom;
            mots >> var >> type >> largeur >> id >> nom;
            noms[id] = nom;
        } else if (ligne.starts_with("#")) {
            const std::int64_t suivant = std::stoll(ligne.substr(1));
            EXPECT_TRUE(premiere || suivant > t) << ligne;
            premiere = false;
            t = suivant;
        } else if (!ligne.empty() && ligne[0] == 's') {
            const auto espace = ligne.find(' ');
            signaux[noms.at(ligne.substr(espace + 1))].push_back({t, ligne.substr(1, espace - 1)});
        } else if (!ligne.empty() && (ligne[0] == '0' || ligne[0] == '1' || ligne[0] == 'z')) {
            signaux[noms.at(ligne.substr(1))].push_back({t, ligne.substr(0, 1)});
        }
    }
    return signaux;
}

inline int niveau_a(const chronologie& c, double t) {
    std::string valeur = "1";
    for (const auto& [quand, v] : c) {
        if (static_cast<double>(quand) > t) {
            break;
        }
        valeur = v;
    }
    return valeur == "0" ? 0 : 1;
}

// A UART receiver on the line: a falling edge starts a byte, each bit read in its middle.
inline std::vector<std::pair<std::int64_t, int>> recevoir_uart(const chronologie& c, int bauds) {
    const double bit = static_cast<double>(capture_vcd::tics_par_microseconde) * 1e6 / bauds;
    std::vector<std::pair<std::int64_t, int>> octets;
    double libre = -1;
    std::string avant = "1";
    for (const auto& [quand, v] : c) {
        const bool descente = avant == "1" && v == "0";
        avant = v;
        if (!descente || static_cast<double>(quand) < libre) {
            continue;
        }
        int octet = 0;
        for (int k = 0; k < 8; ++k) {
            octet |= niveau_a(c, static_cast<double>(quand) + (k + 1.5) * bit) << k;
        }
        EXPECT_EQ(niveau_a(c, static_cast<double>(quand) + 9.5 * bit), 1) << "stop bit at " << quand;
        octets.push_back({quand, octet});
        libre = static_cast<double>(quand) + 9.5 * bit;
    }
    return octets;
}

