// The open handles of one kind (serial ports, I2C devices), each owned by its entry.
//
// The board functions pass plain integers; this table turns one back into the object that owns
// the descriptor. The integer is the descriptor's own number, as wiringPi gives it, so that it
// is unique among everything the process has open and a handle of one kind is never mistaken
// for one of another kind.
#pragma once

#include <map>
#include <utility>

template <class entree>
class table_poignees {
public:
    // Takes ownership; the handle is the number the entry gives.
    int ajouter(int poignee, entree&& nouvelle) {
        entrees_.insert_or_assign(poignee, std::move(nouvelle));
        return poignee;
    }

    entree* trouver(int poignee) {
        const auto trouvee = entrees_.find(poignee);
        return trouvee == entrees_.end() ? nullptr : &trouvee->second;
    }

    // Destroys the entry, which releases what it owns. False when the handle is unknown.
    bool retirer(int poignee) { return entrees_.erase(poignee) == 1; }

private:
    std::map<int, entree> entrees_;
};
