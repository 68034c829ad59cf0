// The single-board bench that the tests and the fuzz targets share: the node's code runs on a
// simulated board in virtual time, with a scripted module on the UART, an emulated clock chip at
// 0x68 and a sensor at 0x48. Everything the program did is read back from the board's journal;
// the console is captured.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/simulee/carte_simulee.h"
#include "board/simulee/ordonnanceur_simple.h"
#include "emulation/capteur_emule.h"
#include "emulation/horloge_arretee.h"
#include "emulation/module_scripte.h"
#include "banc/console_capturee.h"

// `octets` reach the board's port `delai` from now: a scripted module's answer.
inline void livrer_dans(carte_simulee& carte, instant delai, std::string octets) {
    carte.horloge().planifier(carte.maintenant() + delai,
                              [&carte, octets = std::move(octets)] { carte.livrer(octets); });
}

class banc_carte {
public:
    static constexpr int adresse_horloge = 0x68;
    static constexpr int adresse_capteur = 0x48;

    banc_carte() {
        carte.brancher_i2c(adresse_horloge, horloge);
        carte.brancher_i2c(adresse_capteur, capteur);
    }
    banc_carte(const banc_carte&) = delete;
    banc_carte& operator=(const banc_carte&) = delete;

    int ouvrir_port() { return serialOpen(carte_simulee::port_module, 115200); }

    // The module's three lines made outputs, as a node's start does before it drives them.
    static void lignes_en_sortie() {
        for (const int ligne : {0, 2, 3}) {
            pinMode(ligne, mode_sortie);
        }
    }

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
    std::shared_ptr<horloge_arretee> horloge = std::make_shared<horloge_arretee>();
    std::shared_ptr<capteur_emule> capteur = std::make_shared<capteur_emule>(25.0);
    module_scripte module{carte};
    carte_selectionnee choisie{carte};
    console_capturee console;
};
