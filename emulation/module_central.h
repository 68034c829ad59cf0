// The central board's own emulated module, as the simulation and the twin both give it: its
// address on the air and the strength at which the peer hears it.
#pragma once

inline constexpr const char* adresse_module_central = "001EC0D4E5F6";
inline constexpr int signal_module_central = -60;
