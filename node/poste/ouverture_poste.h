// A node's start on its board: the GPIO library, the clock chip, the sensor and the module's
// port, opened in that order, each failure reported on standard error; then the lines' start
// levels. The central program starts each attempt this way; a peripheral node program can too.
#pragma once

#include <optional>

#include "board/poignee.h"
#include "commun/textes_centrale.h"

// The module's UART (the Pi's PL011) and its line speed.
inline constexpr const char* port_module = textes_centrale::port_module.data();
inline constexpr int vitesse_module = 115200;
inline constexpr int echec_wiringpi = -1;

struct poste_ouvert {
    poignee horloge;  // clock chip, I2C 0x68
    poignee capteur;  // temperature sensor, I2C 0x48
    poignee serie;    // the module's port
};

// Nothing when a device cannot be opened: its message is on standard error, and what was
// already opened is given back.
std::optional<poste_ouvert> ouvrir_poste();

// Both wake lines high (the module listens), the data-mode line low (command mode).
void lignes_au_depart();
