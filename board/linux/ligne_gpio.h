// One requested GPIO line: the kernel's line request, held until its owner goes.
//
// While the request is held the line keeps the direction and level given to it. Releasing it
// hands the line back to the pin controller, which on the Pi may turn it back into an input:
// the lines the program drives are therefore held for as long as the program runs.
#pragma once

#include <optional>
#include <utility>

#include "board/linux/descripteur.h"

enum class sens_ligne { entree, sortie };

class ligne_gpio {
public:
    // Requests line `decalage` of the open chip `puce`; an output starts at `niveau`.
    // Nothing, with errno set, when the kernel refuses (EBUSY: another program holds it).
    static std::optional<ligne_gpio> demander(int puce, unsigned decalage, sens_ligne sens,
                                              bool niveau);

    sens_ligne sens() const noexcept { return sens_; }
    int ecrire(bool niveau) const;

private:
    ligne_gpio(descripteur requete, sens_ligne sens) : requete_(std::move(requete)), sens_(sens) {}

    descripteur requete_;
    sens_ligne sens_;
};
