// Who decides what happens next in virtual time.
//
// Everything in a simulated installation that takes time is an event at a virtual instant:
// a byte reaching a port, an emulated device's timer. A program gives way whenever it blocks in
// the board layer (a pause, a read with nothing to read); time then jumps to the next event, so
// a ten-second read time-out costs nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

#include "board/simulee/file_evenements.h"
#include "board/simulee/temps_virtuel.h"

// What a wait waits for: looked at again after every event, so it is a plain pointer to the
// caller's own test rather than a copy of it. The test must outlive the wait, as a lambda written
// in the call does. Made with nothing, it never holds: a pause.
class condition_attente {
public:
    condition_attente() = default;
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, condition_attente> && std::is_invocable_r_v<bool, const F&>)
    condition_attente(const F& test)  // NOLINT: made in the call, as a lambda is
        : test_(&test), appel_([](const void* t) { return static_cast<bool>((*static_cast<const F*>(t))()); }) {}

    bool operator()() const { return appel_ != nullptr && appel_(test_); }

private:
    const void* test_ = nullptr;
    bool (*appel_)(const void*) = nullptr;
};

class ordonnanceur {
public:
    virtual ~ordonnanceur() = default;

    virtual instant maintenant() const = 0;

    // Runs `action` at `quand` (at once if that is already past). Events at the same instant
    // run in the order they were planned.
    virtual void planifier(instant quand, std::function<void()> action) = 0;

    // `nombre` events planned at once, the k-th running action(k) at premier + k * pas (pas >= 0;
    // the series starts now at the earliest): what `nombre` calls of planifier() would do, in
    // the same order, for the price of one. A line's bytes, one after the other. The action may
    // run some of the next ones early (see action_serie).
    virtual void planifier_serie(instant premier, instant pas, std::uint32_t nombre,
                                 action_serie action) = 0;

    // Blocks the calling program until `pret` holds or time reaches `echeance`, running the
    // events due meanwhile. On return, `pret` holds or maintenant() >= echeance.
    virtual void attendre(instant echeance, condition_attente pret) = 0;
};
