// One requested GPIO line: the kernel's line request, held until its owner goes.
//
// While the request is held the line keeps the direction and level given to it. Releasing it
// hands the line back to the pin controller, which on the Pi may turn it back into an input:
// the lines the program drives are therefore held for as long as the program runs.
#pragma once

#include <linux/gpio.h>

#include <optional>
#include <utility>

#include "commun/descripteur.h"

enum class sens_ligne { entree, sortie };

class ligne_gpio {
public:
    // Requests line `decalage` of the open chip `puce`. An output is driven at `niveau` from
    // the request on: the kernel sets the level before it turns the line into an output, so the
    // line never shows another level first. Nothing, with errno set, when the kernel refuses
    // (EBUSY: another program holds it).
    static std::optional<ligne_gpio> demander(int puce, unsigned decalage, sens_ligne sens,
                                              bool niveau);

    sens_ligne sens() const noexcept { return sens_; }
    int ecrire(bool niveau) const;

private:
    ligne_gpio(descripteur requete, sens_ligne sens) : requete_(std::move(requete)), sens_(sens) {}

    descripteur requete_;
    sens_ligne sens_;
};

// The two ioctls of a line. A board makes the kernel's; test code, on a machine without a GPIO
// chip, puts stand-ins in their place to see what each line is asked for.
struct appels_ligne {
    int (*demander)(int puce, gpio_v2_line_request* requete);       // GPIO_V2_GET_LINE_IOCTL
    int (*valeurs)(int requete, gpio_v2_line_values* valeurs);      // ..._LINE_SET_VALUES_IOCTL
};
appels_ligne appels_du_noyau();
// Test seam: the calls the next requests and writes make.
void remplacer_appels_ligne(appels_ligne appels);
