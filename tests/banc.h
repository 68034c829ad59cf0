// The single-board bench as a test fixture, with the journal read back the ways the tests compare
// it: texts sent with their times, each command with the pauses that followed it.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "banc/banc_carte.h"

struct envoi_date {
    instant quand;
    std::string texte;
    bool operator==(const envoi_date&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const envoi_date& e) {
    return os << e.quand << " us \"" << litteral(e.texte) << "\"";
}

// The texts a program wrote to the module, with the pause each followed: what a module sees.
struct commande_pause {
    std::string texte;
    unsigned pause_ms;
    bool operator==(const commande_pause&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const commande_pause& c) {
    return os << "\"" << litteral(c.texte) << "\" then " << c.pause_ms << " ms";
}

class banc : public testing::Test, public banc_carte {
protected:
    static constexpr char ff = static_cast<char>(0xFF);

    std::vector<envoi_date> envois() const {
        std::vector<envoi_date> resultat;
        for (const auto& e : carte.entrees(genre_entree::envoi)) {
            resultat.push_back({e.quand, e.texte});
        }
        return resultat;
    }

    std::vector<std::string> textes_envoyes() const {
        std::vector<std::string> resultat;
        for (const auto& e : envois()) {
            resultat.push_back(e.texte);
        }
        return resultat;
    }

    // Each text sent, with the pauses that followed it before the next read, flush or send.
    std::vector<commande_pause> commandes_et_pauses() const {
        std::vector<commande_pause> resultat;
        bool apres_envoi = false;
        for (const auto& e : carte.journal()) {
            if (e.genre == genre_entree::envoi) {
                resultat.push_back({e.texte, 0});
                apres_envoi = true;
            } else if (e.genre == genre_entree::pause && apres_envoi) {
                resultat.back().pause_ms += static_cast<unsigned>(e.valeur);
            } else if (e.genre == genre_entree::lecture || e.genre == genre_entree::vidage) {
                apres_envoi = false;
            }
        }
        return resultat;
    }

    std::size_t lectures() const { return carte.entrees(genre_entree::lecture).size(); }
};
