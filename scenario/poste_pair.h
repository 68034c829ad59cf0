// The peripheral board as the simulation and the real-time twin both set it up: a simulated board
// with a clock chip that counts and a sensor at the scenario's temperature, its emulated module on
// the radio, and the peer's program behaving as the scenario says.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "board/simulee/carte_simulee.h"
#include "board/simulee/console_carte.h"
#include "board/simulee/ordonnanceur.h"
#include "emulation/horloge_en_marche.h"
#include "emulation/module_emule.h"
#include "emulation/radio_emulee.h"
#include "peripherique/programme_peripherique.h"
#include "scenario/peripheriques.h"
#include "scenario/scenario.h"

class poste_pair {
public:
    static constexpr const char* nom = "peripherique";  // the first board's; the others are numbered
    // Whatever wall clock the boards are started at, the peer's clock chip starts here:
    // Sat Jan  1 00:00:00 2000, until a date is written into it.
    static constexpr horloge_en_marche::registres depart_horloge{0x00, 0x00, 0x00, 0x06, 0x01, 0x01, 0x00};

    // The `numero`-th peripheral board of `s` (from 0: the peer the options describe).
    poste_pair(ordonnanceur& ordo, radio_emulee& radio, const scenario& s, std::size_t numero = 0);
    poste_pair(const poste_pair&) = delete;
    poste_pair& operator=(const poste_pair&) = delete;

    // The peer's program on this board and `console`, run by the calling program of the
    // scheduler: its exit status.
    int executer(console_carte& console);

    const std::string& nom_poste() const { return profil_.nom; }
    const profil_peripherique& profil() const { return profil_; }
    carte_simulee& carte() { return carte_; }
    horloge_en_marche& horloge() { return *horloge_; }
    module_emule& module() { return module_; }

private:
    profil_peripherique profil_;
    carte_simulee carte_;
    std::shared_ptr<horloge_en_marche> horloge_;
    module_emule module_;  // after the board it sits on: gone before it
    conduite_peripherique conduite_;
};
