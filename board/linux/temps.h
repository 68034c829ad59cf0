// Pauses and the wall clock.
#pragma once

#include <ctime>

namespace temps {

// `depart` moved on by `millisecondes`, nanoseconds kept below one second.
timespec echeance_apres(timespec depart, unsigned millisecondes);

// Returns once at least `millisecondes` have passed on the monotonic clock, whatever signals
// come in meanwhile.
void pause(unsigned millisecondes);

// Milliseconds on the monotonic clock, which the system time being set does not move.
unsigned millis();

}  // namespace temps
