// The runs as a standalone SVG picture (no script, no link): the temperature over time above,
// the signal figure below on the same time axis, between them the share of runs without a
// reading (failed or interrupted), ticks in local time, one colour per peer address.
//
// The runs come one at a time and only what is drawn is kept: a few figures per peer and local
// hour, and the runs themselves only while there are few enough to draw one by one. A store of
// years is drawn in a few megabytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>

#include "journal/execution.h"

inline constexpr int largeur_graphique = 1200;
inline constexpr int hauteur_graphique = 640;

class graphique_svg {
public:
    // The window asked, either side open: the picture spans it where given, runs outside it
    // widen it, and an empty picture names it.
    explicit graphique_svg(std::optional<std::int64_t> depuis_us = std::nullopt,
                           std::optional<std::int64_t> jusqua_us = std::nullopt);
    ~graphique_svg();
    graphique_svg(graphique_svg&&) noexcept;
    graphique_svg& operator=(graphique_svg&&) noexcept;

    // A run, in the journal's order.
    void ajouter(const execution& run);
    // The whole picture.
    void ecrire(std::ostream& sortie) const;

private:
    struct etat;
    std::unique_ptr<etat> etat_;
};
