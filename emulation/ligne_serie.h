// One direction of a UART as the wire sees it: bytes go out one after the other, a write waits
// for the line to be free. The emulated module times both of its directions with it, the events
// of the installation the boards' own transmit lines.
#pragma once

#include <algorithm>
#include <cstddef>

#include "board/simulee/temps_virtuel.h"

class ligne_serie {
public:
    // `octets` bytes written at `quand`, `duree_octet` each: when the first start bit begins.
    instant occuper(instant quand, std::size_t octets, instant duree_octet) {
        const instant debut = std::max(libre_, quand);
        libre_ = debut + static_cast<instant>(octets) * duree_octet;
        return debut;
    }
    instant libre() const { return libre_; }

private:
    instant libre_ = 0;
};
