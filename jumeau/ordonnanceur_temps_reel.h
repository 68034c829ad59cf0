// The emulated devices on the wall clock: the same events as in virtual time, each run once
// CLOCK_MONOTONIC reaches its instant, so that one emulated module serves a real serial line.
//
// The emulated world (boards, modules, radio, their consoles and trace) is not thread-safe, so
// it has one lock. The events run on the scheduler's own thread, holding it. A program started
// here holds it while it runs and gives it up only while it waits in attendre(). Any other
// thread takes it with an `acces` before it touches the world. Nobody spins: waits sleep on a
// condition variable until their deadline, the next event, or a change.
//
// arreter() ends it all: no event runs afterwards, programs that have ended are joined, and a
// program still waiting is parked for good, on a place it shares with nobody else's data; its
// thread touches nothing again and is detached, so the world can go.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "board/simulee/ordonnanceur.h"

class ordonnanceur_temps_reel final : public ordonnanceur {
    struct commun;

public:
    // Time 0 is the moment of construction.
    ordonnanceur_temps_reel();
    ~ordonnanceur_temps_reel() override;  // arreter()
    ordonnanceur_temps_reel(const ordonnanceur_temps_reel&) = delete;
    ordonnanceur_temps_reel& operator=(const ordonnanceur_temps_reel&) = delete;

    // From any thread.
    instant maintenant() const override;
    void planifier(instant quand, std::function<void()> action) override;
    void planifier_serie(instant premier, instant pas, std::uint32_t nombre,
                         action_serie action) override;
    // From a program: sleeps, giving up the world, until `pret` holds or `echeance` is reached;
    // `pret` is looked at after each change of the world. From any other thread: the same,
    // holding the world only to look at `pret`. Never from an event.
    void attendre(instant echeance, condition_attente pret) override;

    // A program on a thread of its own, from `debut` on. Its body selects its own board.
    void lancer(instant debut, std::function<void()> corps);

    // The world to oneself, for a thread that is neither a program nor an event. Taken again by
    // a thread that holds it already, it does nothing. Waiting programs look again once it goes.
    class acces {
    public:
        explicit acces(ordonnanceur_temps_reel& ordo);
        ~acces();
        acces(const acces&) = delete;
        acces& operator=(const acces&) = delete;

    private:
        commun* monde_;
        std::unique_lock<std::mutex> verrou_;
    };

    // Once this returns nothing runs any more in this world; events still planned are dropped.
    // Waits for a running program to reach its next wait. Not from a program or an event.
    void arreter();

    std::size_t programmes_en_cours() const;  // started, neither ended nor parked
    std::size_t programmes_gares() const;

private:
    std::shared_ptr<commun> commun_;
};
