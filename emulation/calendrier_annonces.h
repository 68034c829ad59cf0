// When an advertiser sends its advertising events: one every advertising interval, each pushed back
// by a random 0 to 10 ms (the Bluetooth standard's advDelay, which keeps two advertisers from
// staying in step). A scanner hears the advertiser only at those instants, so a short scan can fall
// between two of them and hear nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "board/simulee/temps_virtuel.h"

class calendrier_annonces {
public:
    static constexpr instant retard_max = millisecondes(10);  // advDelay: 0 to 10 ms per event
    // Past this many events the delays add up to more than an interval: the phase is drawn afresh
    // instead of walked through them all (a month of 20 ms events would be a hundred million draws).
    static constexpr std::uint64_t pas_max = 1000;

    // Events every `intervalle` (> 0). Without a seed nothing is random: the events keep exact
    // step from the start of the advertising. With one, each advertiser draws from an engine of
    // its own, seeded from the run's seed and its `numero`: what one advertiser draws does not
    // depend on when anybody listens to the others.
    calendrier_annonces(instant intervalle, std::optional<std::uint32_t> graine, std::uint32_t numero);

    // Advertising starts (again) at `debut`, `decalage` before its first event.
    void commencer(instant debut, instant decalage = 0);
    // Advertising (re)starts at `debut`, or was going on long before: its next event within one
    // step of it, drawn under a seed, `decalage` after it without.
    void reprendre(instant debut, instant decalage);
    // The first event at or after `depuis` (not before the start).
    instant prochaine(instant depuis);

    instant intervalle() const { return intervalle_; }

private:
    instant pas();    // from one event to the next
    instant phase();  // from a moment to the next event, when nothing is known of the last one

    instant intervalle_;
    std::optional<std::mt19937> alea_;
    instant derniere_ = 0;  // the last event worked out
};
