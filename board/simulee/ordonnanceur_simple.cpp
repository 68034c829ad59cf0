#include "board/simulee/ordonnanceur_simple.h"

#include <algorithm>
#include <utility>

void ordonnanceur_simple::planifier(instant quand, std::function<void()> action) {
    file_.push_back(evenement{std::max(quand, maintenant_), prochain_rang_++, std::move(action)});
    std::push_heap(file_.begin(), file_.end(), plus_tard{});
}

void ordonnanceur_simple::attendre(instant echeance, const std::function<bool()>& pret) {
    for (;;) {
        if (pret()) {
            return;
        }
        if (file_.empty() || file_.front().quand > echeance) {
            maintenant_ = std::max(maintenant_, echeance);
            return;
        }
        std::pop_heap(file_.begin(), file_.end(), plus_tard{});
        evenement suivant = std::move(file_.back());
        file_.pop_back();
        maintenant_ = suivant.quand;
        suivant.action();
    }
}

void ordonnanceur_simple::avancer_jusqu_a(instant quand) {
    attendre(quand, [] { return false; });
}
