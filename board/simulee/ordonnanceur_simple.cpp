#include "board/simulee/ordonnanceur_simple.h"

#include <algorithm>
#include <utility>

void ordonnanceur_simple::planifier(instant quand, std::function<void()> action) {
    file_.ajouter(std::max(quand, maintenant_), std::move(action));
}

void ordonnanceur_simple::planifier_serie(instant premier, instant pas, std::uint32_t nombre,
                                          action_serie action) {
    file_.ajouter_serie(std::max(premier, maintenant_), pas, nombre, std::move(action));
}

void ordonnanceur_simple::attendre(instant echeance, condition_attente pret) {
    for (;;) {
        if (pret()) {
            return;
        }
        if (!file_.du_avant(echeance)) {
            maintenant_ = std::max(maintenant_, echeance);
            return;
        }
        maintenant_ = file_.prochain();
        file_.executer_prochain();
    }
}

void ordonnanceur_simple::avancer_jusqu_a(instant quand) {
    attendre(quand, {});
}
