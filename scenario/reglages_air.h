// What a scenario says of the air and of each module, applied before the run, the same way by
// the simulation and by the twin.
#pragma once

#include "emulation/module_emule.h"
#include "emulation/radio_emulee.h"
#include "scenario/scenario.h"

// The radio's timings and seed; before any module or neighbour goes on it.
void regler_radio(radio_emulee& radio, const scenario& s);

enum class role_module { central, peripherique };
// The module's reboot time and wake lines; the central's CTS.
void regler_module(module_emule& module, const scenario& s, role_module role);
