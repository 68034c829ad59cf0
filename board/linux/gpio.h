// The header's GPIO lines in wiringPi numbering, through the GPIO character device.
//
// Every function returns -1 with errno set on failure.
#pragma once

#include "board/linux/puce_gpio.h"

namespace gpio {

// Opens the Pi's GPIO chip; once it is open, later calls return 0 and open nothing.
int preparer();
// Mode 0 requests the pin as an input. Mode 1 makes it an output: the line is requested at the
// first level written to it, so that it never shows another level first (a wake line made an
// output low and raised a moment later would send the module a low pulse). A pin already in
// that mode keeps its request, and with it its level.
int choisir_mode(int broche, int mode);
// Drives a pin made an output: 0 low, anything else high.
int ecrire(int broche, int niveau);

// Test seam: preparer() with the chips described by `lire` instead of the GPIO ioctls.
int preparer_avec(lecteur_description lire);
// Test seam: gives back every line and the chip, as the end of the program does.
void tout_rendre();

}  // namespace gpio
