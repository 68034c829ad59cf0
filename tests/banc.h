// The single-board test bench: the node's code runs on a simulated board in virtual time, with a
// scripted module on the UART, an emulated clock chip at 0x68 and a sensor at 0x48. Everything
// the program did is read back from the board's journal; the console is captured.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/simulee/capteur_emule.h"
#include "board/simulee/carte_simulee.h"
#include "board/simulee/module_scripte.h"
#include "board/simulee/ordonnanceur_simple.h"
#include "board/simulee/puce_horloge.h"
#include "tests/console_capturee.h"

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

class banc : public testing::Test {
protected:
    static constexpr int adresse_horloge = 0x68;
    static constexpr int adresse_capteur = 0x48;
    static constexpr char ff = static_cast<char>(0xFF);

    banc() {
        carte.brancher_i2c(adresse_horloge, horloge);
        carte.brancher_i2c(adresse_capteur, capteur);
    }

    int ouvrir_port() { return serialOpen(carte_simulee::port_module, 115200); }

    // The module's three lines made outputs, as a node's start does before it drives them.
    static void lignes_en_sortie() {
        for (const int ligne : {0, 2, 3}) {
            pinMode(ligne, mode_sortie);
        }
    }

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

    // (register, value) of every write to the device at `adresse`, in order.
    std::vector<std::pair<int, int>> ecritures(int adresse) const {
        std::vector<std::pair<int, int>> resultat;
        for (const auto& e : carte.entrees(genre_entree::ecriture_registre)) {
            if (e.numero == adresse) {
                resultat.emplace_back(e.registre, e.valeur);
            }
        }
        return resultat;
    }

    ordonnanceur_simple ordo;
    carte_simulee carte{ordo, "centrale"};
    std::shared_ptr<puce_horloge> horloge = std::make_shared<puce_horloge>();
    std::shared_ptr<capteur_emule> capteur = std::make_shared<capteur_emule>(25.0);
    module_scripte module{carte};
    carte_selectionnee choisie{carte};
    console_capturee console;
};
