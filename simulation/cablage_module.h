// How the module sits on each board's GPIO header, in wiringPi numbering.
#pragma once

namespace broche_module {
inline constexpr int reveil = 0;           // wake line: low puts the module to sleep
inline constexpr int mode_donnees = 2;     // command/data-mode line: high asks for MLDP
inline constexpr int reveil_materiel = 3;  // hardware wake line: recorded, not emulated
}  // namespace broche_module
