// How long things take on the emulated module and radio, in virtual time.
#pragma once

#include "board/simulee/temps_virtuel.h"

namespace temps_liaison {
inline constexpr instant redemarrage = millisecondes(1000);      // "Reboot" ... "CMD"
inline constexpr instant decouverte = millisecondes(30);         // a scan hears an advertising peer
inline constexpr instant etablissement = millisecondes(40);      // "E,0,..." until "Connected"
inline constexpr instant latence_radio = millisecondes(10);      // data mode, one module to the other
inline constexpr int bits_par_octet = 10;                        // start bit, 8 data bits, stop bit
// The module's own advertising interval, the one its "A" command takes without a value.
inline constexpr instant intervalle_annonce = millisecondes(100);
// What Bluetooth allows for an advertising interval.
inline constexpr instant intervalle_annonce_min = millisecondes(20);
inline constexpr instant intervalle_annonce_max = millisecondes(10240);
// With a seed, each radio delay is drawn between these fractions of its nominal value.
inline constexpr int alea_min_pourcent = 50;
inline constexpr int alea_max_pourcent = 150;
}  // namespace temps_liaison

// One byte on the UART at `bauds`, rounded to the microsecond: 87 us at 115200.
constexpr instant duree_octet(int bauds) {
    return (temps_liaison::bits_par_octet * secondes(1) + bauds / 2) / bauds;
}
