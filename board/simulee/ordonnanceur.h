// Who decides what happens next in virtual time.
//
// Everything in a simulated installation that takes time is an event at a virtual instant:
// a byte reaching a port, an emulated device's timer. A program gives way whenever it blocks in
// the board layer (a pause, a read with nothing to read); time then jumps to the next event, so
// a ten-second read time-out costs nothing.
#pragma once

#include <functional>

#include "board/simulee/temps_virtuel.h"

class ordonnanceur {
public:
    virtual ~ordonnanceur() = default;

    virtual instant maintenant() const = 0;

    // Runs `action` at `quand` (at once if that is already past). Events at the same instant
    // run in the order they were planned.
    virtual void planifier(instant quand, std::function<void()> action) = 0;

    // Blocks the calling program until `pret` holds or time reaches `echeance`, running the
    // events due meanwhile. On return, `pret` holds or maintenant() >= echeance.
    virtual void attendre(instant echeance, const std::function<bool()>& pret) = 0;
};
