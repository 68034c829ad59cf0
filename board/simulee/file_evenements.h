// The events still to come in virtual time, earliest first; events of one instant in the order
// they were planned, so that two runs of one set-up give the same sequence.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "board/simulee/temps_virtuel.h"

class file_evenements {
public:
    void ajouter(instant quand, std::function<void()> action);

    bool vide() const { return tas_.empty(); }
    // When the next event is due; only with an event in the file.
    instant prochain() const { return tas_.front().quand; }
    // Whether an event is due at or before `quand`.
    bool du_avant(instant quand) const { return !vide() && prochain() <= quand; }

    // Takes the next event out of the file and returns its action, to be run at prochain().
    std::function<void()> retirer();

private:
    // The heap holds only the small keys, so that keeping it in order moves a few words; the
    // actions wait in places of their own, reused once run.
    struct evenement {
        instant quand;
        std::uint64_t rang;   // planning order, for ties
        std::uint32_t place;  // in actions_
    };
    struct plus_tard {
        bool operator()(const evenement& a, const evenement& b) const {
            return a.quand != b.quand ? a.quand > b.quand : a.rang > b.rang;
        }
    };

    std::uint64_t prochain_rang_ = 0;
    std::vector<evenement> tas_;  // a heap: the next event at front()
    std::vector<std::function<void()>> actions_;
    std::vector<std::uint32_t> places_libres_;
};
