// The header's GPIO lines in wiringPi numbering, through the GPIO character device.
//
// Every function returns -1 with errno set on failure.
#pragma once

namespace gpio {

// Opens the Pi's GPIO chip; once it is open, later calls return 0 and open nothing.
int preparer();
// Mode 0 requests the pin as an input, mode 1 as an output (low). A pin already in that mode
// keeps its request, and with it its level.
int choisir_mode(int broche, int mode);
// Drives a pin requested as an output: 0 low, anything else high.
int ecrire(int broche, int niveau);

}  // namespace gpio
