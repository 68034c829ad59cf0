// Owning one file descriptor of the kernel: one owner, move-only, closed exactly once.
#pragma once

#include <unistd.h>

#include <utility>

class descripteur {
public:
    descripteur() noexcept = default;
    explicit descripteur(int valeur) noexcept : valeur_(valeur) {}
    descripteur(const descripteur&) = delete;
    descripteur& operator=(const descripteur&) = delete;
    descripteur(descripteur&& autre) noexcept : valeur_(std::exchange(autre.valeur_, -1)) {}
    descripteur& operator=(descripteur&& autre) noexcept {
        if (this != &autre) {
            fermer();
            valeur_ = std::exchange(autre.valeur_, -1);
        }
        return *this;
    }
    ~descripteur() { fermer(); }

    int valeur() const noexcept { return valeur_; }
    // Gives the descriptor up, open, to a caller that closes it itself (and reads close()'s result).
    int relacher() noexcept { return std::exchange(valeur_, -1); }
    bool valide() const noexcept { return valeur_ >= 0; }

    // Linux releases the descriptor even when close() reports EINTR: calling it again could
    // close a descriptor another part of the process has just been given.
    void fermer() noexcept {
        if (valeur_ >= 0) {
            ::close(std::exchange(valeur_, -1));
        }
    }

private:
    int valeur_ = -1;
};
