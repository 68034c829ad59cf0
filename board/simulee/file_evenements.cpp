#include "board/simulee/file_evenements.h"

#include <algorithm>
#include <utility>

std::uint32_t file_evenements::prendre_place() {
    if (places_libres_.empty()) {
        places_.emplace_back();
        return static_cast<std::uint32_t>(places_.size() - 1);
    }
    const std::uint32_t libre = places_libres_.back();
    places_libres_.pop_back();
    return libre;
}

void file_evenements::entrer(evenement e) {
    tas_.push_back(e);
    std::push_heap(tas_.begin(), tas_.end(), plus_tard{});
}

void file_evenements::ajouter(instant quand, std::function<void()> action) {
    const std::uint32_t numero = prendre_place();
    places_[numero].unique = std::move(action);
    entrer({quand, prochain_rang_++, numero});
}

void file_evenements::ajouter_serie(instant premier, instant pas, std::uint32_t nombre,
                                    action_serie action) {
    if (nombre == 0) {
        return;
    }
    const std::uint32_t numero = prendre_place();
    place& p = places_[numero];
    p.serie = std::move(action);
    p.pas = pas;
    p.suivant = 0;
    p.nombre = nombre;
    entrer({premier, prochain_rang_, numero});
    prochain_rang_ += nombre;  // the ranks the separate events would have taken
}

void file_evenements::executer_prochain() {
    std::pop_heap(tas_.begin(), tas_.end(), plus_tard{});
    const evenement e = tas_.back();
    tas_.pop_back();
    place& p = places_[e.place];
    if (!p.serie) {
        const std::function<void()> action = std::exchange(p.unique, nullptr);
        places_libres_.push_back(e.place);
        action();
        return;
    }
    // Run in place: the deque keeps it where it is while the action plans other events, and the
    // place stays taken until the series' last event has run.
    const std::uint32_t indice = p.suivant;
    const std::uint32_t suivant = std::max(p.serie(indice), indice + 1);
    if (suivant < p.nombre) {
        // The series' later events come after this one in time and rank: only the next waits.
        const std::uint32_t saut = suivant - indice;
        p.suivant = suivant;
        entrer({e.quand + static_cast<instant>(saut) * p.pas, e.rang + saut, e.place});
        return;
    }
    p.serie = nullptr;
    places_libres_.push_back(e.place);
}
