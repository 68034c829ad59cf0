#include "board/simulee/file_evenements.h"

#include <algorithm>
#include <utility>

void file_evenements::ajouter(instant quand, std::function<void()> action) {
    std::uint32_t place = 0;
    if (places_libres_.empty()) {
        place = static_cast<std::uint32_t>(actions_.size());
        actions_.push_back(std::move(action));
    } else {
        place = places_libres_.back();
        places_libres_.pop_back();
        actions_[place] = std::move(action);
    }
    tas_.push_back(evenement{quand, prochain_rang_++, place});
    std::push_heap(tas_.begin(), tas_.end(), plus_tard{});
}

std::function<void()> file_evenements::retirer() {
    std::pop_heap(tas_.begin(), tas_.end(), plus_tard{});
    const std::uint32_t place = tas_.back().place;
    tas_.pop_back();
    std::function<void()> action = std::exchange(actions_[place], nullptr);
    places_libres_.push_back(place);
    return action;
}
