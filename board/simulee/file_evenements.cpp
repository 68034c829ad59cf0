#include "board/simulee/file_evenements.h"

#include <algorithm>
#include <utility>

void file_evenements::ajouter(instant quand, std::function<void()> action) {
    tas_.push_back(evenement{quand, prochain_rang_++, std::move(action)});
    std::push_heap(tas_.begin(), tas_.end(), plus_tard{});
}

std::function<void()> file_evenements::retirer() {
    std::pop_heap(tas_.begin(), tas_.end(), plus_tard{});
    std::function<void()> action = std::move(tas_.back().action);
    tas_.pop_back();
    return action;
}
