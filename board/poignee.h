// Owning a handle of the board layer: released exactly once, when its owner goes.
#pragma once

#include <utility>

class poignee {
public:
    using liberation = void (*)(int);

    poignee() = default;
    poignee(int valeur, liberation liberer) : valeur_(valeur), liberer_(liberer) {}
    poignee(const poignee&) = delete;
    poignee& operator=(const poignee&) = delete;
    poignee(poignee&& autre) noexcept
        : valeur_(std::exchange(autre.valeur_, -1)), liberer_(autre.liberer_) {}
    poignee& operator=(poignee&& autre) noexcept {
        if (this != &autre) {
            liberer();
            valeur_ = std::exchange(autre.valeur_, -1);
            liberer_ = autre.liberer_;
        }
        return *this;
    }
    ~poignee() { liberer(); }

    int valeur() const { return valeur_; }
    bool valide() const { return valeur_ >= 0; }

    void liberer() {
        if (valeur_ >= 0 && liberer_ != nullptr) {
            liberer_(std::exchange(valeur_, -1));
        }
    }

private:
    int valeur_ = -1;
    liberation liberer_ = nullptr;
};
