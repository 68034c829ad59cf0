#include "board/linux/gpio.h"

#include <array>
#include <cerrno>
#include <optional>

#include "board/linux/broches.h"
#include "board/linux/descripteur.h"
#include "board/linux/erreur.h"
#include "board/linux/ligne_gpio.h"
#include "board/linux/puce_gpio.h"
#include "board/linux/racine.h"

namespace gpio {
namespace {

constexpr int mode_entree = 0;
constexpr int mode_sortie = 1;

// The chip and the lines requested on it, for the whole run: see ligne_gpio.h.
struct etat_gpio {
    descripteur puce;
    std::array<std::optional<ligne_gpio>, table_broches.size()> lignes;
};

etat_gpio& etat() {
    static etat_gpio etat;
    return etat;
}

}  // namespace

int preparer() {
    etat_gpio& courant = etat();
    if (courant.puce.valide()) {
        return 0;
    }
    courant.puce = ouvrir_puce_pi(chemin_sous_racine(dossier_peripheriques), decrire_puce);
    return courant.puce.valide() ? 0 : -1;
}

int choisir_mode(int numero, int mode) {
    etat_gpio& courant = etat();
    const auto trouvee = broche(numero);
    if (!trouvee || (mode != mode_entree && mode != mode_sortie)) {
        return echec(EINVAL);
    }
    if (!courant.puce.valide()) {
        return echec(ENODEV);
    }
    const sens_ligne sens = mode == mode_sortie ? sens_ligne::sortie : sens_ligne::entree;
    std::optional<ligne_gpio>& ligne = courant.lignes[static_cast<std::size_t>(numero)];
    if (ligne && ligne->sens() == sens) {
        return 0;
    }
    // The kernel lets one request hold a line: the old one goes before the new one is made.
    ligne.reset();
    ligne = ligne_gpio::demander(courant.puce.valeur(), static_cast<unsigned>(trouvee->bcm), sens,
                                 false);
    return ligne ? 0 : -1;
}

int ecrire(int numero, int niveau) {
    const auto trouvee = broche(numero);
    if (!trouvee) {
        return echec(EINVAL);
    }
    const std::optional<ligne_gpio>& ligne = etat().lignes[static_cast<std::size_t>(numero)];
    if (!ligne || ligne->sens() != sens_ligne::sortie) {
        return echec(EPERM);  // as the kernel answers for a line not requested as an output
    }
    return ligne->ecrire(niveau != 0);
}

}  // namespace gpio
