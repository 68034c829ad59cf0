// One program on the caller's own thread: a wait runs the due events itself, in order.
#pragma once

#include <functional>

#include "board/simulee/file_evenements.h"
#include "board/simulee/ordonnanceur.h"

class ordonnanceur_simple final : public ordonnanceur {
public:
    instant maintenant() const override { return maintenant_; }
    void planifier(instant quand, std::function<void()> action) override;
    void planifier_serie(instant premier, instant pas, std::uint32_t nombre,
                         action_serie action) override;
    void attendre(instant echeance, condition_attente pret) override;

    // Lets time pass up to `quand` with nobody waiting for anything.
    void avancer_jusqu_a(instant quand);

    bool evenements_en_attente() const { return !file_.vide(); }

private:
    instant maintenant_ = 0;
    file_evenements file_;
};
