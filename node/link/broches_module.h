// How the module sits on the board's GPIO header, in wiringPi numbering (BCM 17, 27 and 22,
// header pins 11, 13 and 15).
#pragma once

namespace broche {
inline constexpr int reveil = 0;           // module wake line: low puts it to sleep
inline constexpr int mode_donnees = 2;     // command/data-mode line: high asks for MLDP data mode
inline constexpr int reveil_materiel = 3;  // module hardware wake line
}  // namespace broche
