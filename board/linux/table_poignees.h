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

    // The last handle found is kept: a program reads a port a byte a call, a million calls for
    // a mebibyte, and each would otherwise walk the map.
    entree* trouver(int poignee) {
        if (derniere_ != nullptr && poignee == poignee_derniere_) {
            return derniere_;
        }
        const auto trouvee = entrees_.find(poignee);
        if (trouvee == entrees_.end()) {
            return nullptr;
        }
        poignee_derniere_ = poignee;
        derniere_ = &trouvee->second;  // a map's entries stay where they are until erased
        return derniere_;
    }

    // Destroys the entry, which releases what it owns. False when the handle is unknown.
    bool retirer(int poignee) {
        if (poignee == poignee_derniere_) {
            derniere_ = nullptr;
        }
        return entrees_.erase(poignee) == 1;
    }

private:
    std::map<int, entree> entrees_;
    int poignee_derniere_ = -1;
    entree* derniere_ = nullptr;
};
