#include "simulation/flux_borne.h"

#include <cstring>

flux_borne::flux_borne(std::streambuf& destination, std::uint64_t taille_max, std::string derniere_ligne,
                       std::function<void()> atteinte)
    : destination_(destination), reste_(taille_max), derniere_ligne_(std::move(derniere_ligne)),
      atteinte_(std::move(atteinte)) {}

void flux_borne::terminer() {
    if (!ligne_.empty()) {
        ligne_finie();
    }
}

void flux_borne::ligne_finie() {
    if (pleine_) {
        ligne_.clear();
        return;
    }
    if (ligne_.size() <= reste_) {
        destination_.sputn(ligne_.data(), static_cast<std::streamsize>(ligne_.size()));
        reste_ -= ligne_.size();
    } else {
        pleine_ = true;
        destination_.sputn(derniere_ligne_.data(), static_cast<std::streamsize>(derniere_ligne_.size()));
        atteinte_();
    }
    ligne_.clear();
}

std::streamsize flux_borne::xsputn(const char* s, std::streamsize n) {
    const char* debut = s;
    const char* const fin = s + n;
    while (!pleine_ && debut < fin) {
        const auto* saut = static_cast<const char*>(std::memchr(debut, '\n', static_cast<std::size_t>(fin - debut)));
        const char* bout = saut != nullptr ? saut + 1 : fin;
        ligne_.append(debut, bout);
        debut = bout;
        if (saut != nullptr) {
            ligne_finie();
        }
    }
    return n;  // past the bound, taken and dropped: the view goes on, its file stops
}

int flux_borne::sync() { return destination_.pubsync(); }
