// The events still to come in virtual time, earliest first; events of one instant in the order
// they were planned, so that two runs of one set-up give the same sequence.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "board/simulee/temps_virtuel.h"

// The k-th event of a series: it runs event k, and may run the next ones too, ahead of their
// time, where nobody could tell the difference. Returns the index of the next one still to run.
using action_serie = std::function<std::uint32_t(std::uint32_t)>;

class file_evenements {
public:
    void ajouter(instant quand, std::function<void()> action);
    // `nombre` events at once, at premier, premier + pas, premier + 2 pas...: action(0),
    // action(1)... Each keeps the place in its instant that a separate event planned now would
    // have, but only the next one waits in the file: the bytes of a line cost one action.
    // pas >= 0.
    void ajouter_serie(instant premier, instant pas, std::uint32_t nombre,
                       action_serie action);

    bool vide() const { return tas_.empty(); }
    // When the next event is due; only with an event in the file.
    instant prochain() const { return tas_.front().quand; }
    // Whether an event is due at or before `quand`.
    bool du_avant(instant quand) const { return !vide() && prochain() <= quand; }

    // Takes the next event out of the file and runs it; it may plan others meanwhile. Only with
    // an event in the file, at prochain().
    void executer_prochain();

private:
    // The heap holds only the small keys, so that keeping it in order moves a few words; the
    // actions wait in places of their own, reused once run.
    struct evenement {
        instant quand;
        std::uint64_t rang;   // planning order, for ties
        std::uint32_t place;  // in places_
    };
    struct plus_tard {
        bool operator()(const evenement& a, const evenement& b) const {
            return a.quand != b.quand ? a.quand > b.quand : a.rang > b.rang;
        }
    };
    struct place {
        std::function<void()> unique;
        action_serie serie;
        instant pas = 0;
        std::uint32_t suivant = 0;  // the series' next index
        std::uint32_t nombre = 0;
    };

    std::uint32_t prendre_place();
    void entrer(evenement e);

    std::uint64_t prochain_rang_ = 0;
    std::vector<evenement> tas_;  // a heap: the next event at front()
    std::deque<place> places_;    // a deque: a running series stays where it is while others are added
    std::vector<std::uint32_t> places_libres_;
};
