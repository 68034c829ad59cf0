#include "emulation/calendrier_annonces.h"

#include "emulation/tirage.h"

calendrier_annonces::calendrier_annonces(instant intervalle, std::optional<std::uint32_t> graine,
                                         std::uint32_t numero)
    : intervalle_(intervalle) {
    if (graine) {
        std::seed_seq graines{*graine, numero};
        alea_.emplace(graines);
    }
}

instant calendrier_annonces::pas() {
    if (!alea_) {
        return intervalle_;
    }
    return intervalle_ + static_cast<instant>(tirage(*alea_, retard_max));
}

void calendrier_annonces::commencer(instant debut, instant decalage) { derniere_ = debut + decalage; }

void calendrier_annonces::reprendre(instant debut, instant decalage) {
    derniere_ = debut + (alea_ ? phase() : decalage);
}

instant calendrier_annonces::phase() {
    // On average an interval and half the largest delay from one event to the next.
    return static_cast<instant>(tirage(*alea_, static_cast<std::uint64_t>(intervalle_ + retard_max / 2)));
}

instant calendrier_annonces::prochaine(instant depuis) {
    if (derniere_ >= depuis) {
        return derniere_;
    }
    if (!alea_) {
        const instant pas_manques = (depuis - derniere_ + intervalle_ - 1) / intervalle_;
        derniere_ += pas_manques * intervalle_;
        return derniere_;
    }
    if (static_cast<std::uint64_t>((depuis - derniere_) / intervalle_) > pas_max) {
        // Far behind: the delays drawn since have spread the phase over a whole step.
        derniere_ = depuis + phase();
        return derniere_;
    }
    while (derniere_ < depuis) {
        derniere_ += pas();
    }
    return derniere_;
}
