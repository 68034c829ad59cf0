// One program on the caller's own thread: a wait runs the due events itself, in order.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "board/simulee/ordonnanceur.h"

class ordonnanceur_simple final : public ordonnanceur {
public:
    instant maintenant() const override { return maintenant_; }
    void planifier(instant quand, std::function<void()> action) override;
    void attendre(instant echeance, const std::function<bool()>& pret) override;

    // Lets time pass up to `quand` with nobody waiting for anything.
    void avancer_jusqu_a(instant quand);

    bool evenements_en_attente() const { return !file_.empty(); }

private:
    struct evenement {
        instant quand;
        std::uint64_t rang;  // planning order, for ties
        std::function<void()> action;
    };
    struct plus_tard {
        bool operator()(const evenement& a, const evenement& b) const {
            return a.quand != b.quand ? a.quand > b.quand : a.rang > b.rang;
        }
    };

    instant maintenant_ = 0;
    std::uint64_t prochain_rang_ = 0;
    std::vector<evenement> file_;  // a heap: the next event at front()
};
