#include "board/linux/gpio.h"

#include <array>
#include <cerrno>
#include <optional>

#include "board/linux/broches.h"
#include "commun/descripteur.h"
#include "commun/erreur.h"
#include "board/linux/ligne_gpio.h"
#include "board/linux/puce_gpio.h"
#include "board/linux/racine.h"

namespace gpio {
namespace {

constexpr int mode_entree = 0;
constexpr int mode_sortie = 1;

// What the program asked of one pin, and the kernel's request for it once it is made.
struct broche_tenue {
    bool sortie_voulue = false;
    std::optional<ligne_gpio> ligne;
};

// The chip and the lines requested on it, for the whole run: see ligne_gpio.h.
struct etat_gpio {
    descripteur puce;
    std::array<broche_tenue, table_broches.size()> broches;
};

etat_gpio& etat() {
    static etat_gpio etat;
    return etat;
}

}  // namespace

int preparer() { return preparer_avec(decrire_puce); }

int preparer_avec(lecteur_description lire) {
    etat_gpio& courant = etat();
    if (courant.puce.valide()) {
        return 0;
    }
    courant.puce = ouvrir_puce_pi(chemin_sous_racine(dossier_peripheriques), lire);
    return courant.puce.valide() ? 0 : -1;
}

void tout_rendre() { etat() = etat_gpio{}; }

int choisir_mode(int numero, int mode) {
    etat_gpio& courant = etat();
    const auto trouvee = broche(numero);
    if (!trouvee || (mode != mode_entree && mode != mode_sortie)) {
        return echec(EINVAL);
    }
    if (!courant.puce.valide()) {
        return echec(ENODEV);
    }
    broche_tenue& tenue = courant.broches[static_cast<std::size_t>(numero)];
    const sens_ligne sens = mode == mode_sortie ? sens_ligne::sortie : sens_ligne::entree;
    if (tenue.ligne && tenue.ligne->sens() == sens) {
        return 0;
    }
    // The kernel lets one request hold a line: the old one goes before the new one is made.
    // Giving back an input loses no level; an output is requested at its first level.
    tenue.ligne.reset();
    tenue.sortie_voulue = sens == sens_ligne::sortie;
    if (tenue.sortie_voulue) {
        return 0;  // requested at its first level, by ecrire()
    }
    tenue.ligne = ligne_gpio::demander(courant.puce.valeur(), static_cast<unsigned>(trouvee->bcm),
                                       sens_ligne::entree, false);
    return tenue.ligne ? 0 : -1;
}

int ecrire(int numero, int niveau) {
    const auto trouvee = broche(numero);
    if (!trouvee) {
        return echec(EINVAL);
    }
    etat_gpio& courant = etat();
    broche_tenue& tenue = courant.broches[static_cast<std::size_t>(numero)];
    if (tenue.ligne && tenue.ligne->sens() == sens_ligne::sortie) {
        return tenue.ligne->ecrire(niveau != 0);
    }
    if (!tenue.sortie_voulue) {
        return echec(EPERM);  // as the kernel answers for a line not requested as an output
    }
    // The first level of the output: the line is requested at it, and held from now on.
    tenue.ligne = ligne_gpio::demander(courant.puce.valeur(), static_cast<unsigned>(trouvee->bcm),
                                       sens_ligne::sortie, niveau != 0);
    return tenue.ligne ? 0 : -1;
}

}  // namespace gpio
