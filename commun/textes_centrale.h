// What quento-centrale and its unit print, as they print it: its writers, the readers of its
// journal (quento-releves, quento-publication), the fuzz targets and the tests all take these
// texts from here, so that a message mended in one place cannot stop the readers from sorting
// runs. tests/commun/textes_centrale.cpp checks the units and scripts that repeat them.
#pragma once

#include <string_view>

namespace textes_centrale {

// The module's serial port: the Pi's full UART on header pins 8 and 10.
inline constexpr std::string_view port_module = "/dev/ttyAMA0";

// The device failures: the whole message, or its start when the system's error text follows.
inline constexpr std::string_view message_i2c = "Impossible de démarer l'I2C";
inline constexpr std::string_view message_wiringpi = "Impossible de démarrer wirinPi. Erreur : ";
inline constexpr std::string_view message_port = "Impossible d'ouvrir le port /dev/ttyAMA0. Erreur : ";
static_assert(message_port.substr(28, port_module.size()) == port_module);

// An attempt that found nobody; the next one starts at once.
inline constexpr std::string_view problemes_connexion = "Problèmes de connexion";

// The unit's end marker, written by its ExecStopPost= once the run has ended, whatever happened:
// `fin_execution resultat=$SERVICE_RESULT code=$EXIT_CODE statut=$EXIT_STATUS`.
inline constexpr std::string_view marque_fin = "fin_execution ";

}  // namespace textes_centrale
