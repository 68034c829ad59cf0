// Finding the Pi's GPIO chip among the kernel's GPIO character devices.
//
// Its number is not fixed: /dev/gpiochip0 on a Pi 1 to 4, but the RP1 of a Pi 5 came up as
// gpiochip4 on older kernels and as gpiochip0 on newer ones, and overlays add chips of their own.
// So every chip is asked what it is: the Pi's is the one with a line named "GPIO17" (the board's
// device tree names the header lines), or failing names, the one whose driver label is a Pi pin
// controller.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commun/descripteur.h"

struct description_puce {
    std::string etiquette;                 // the driver's label
    std::vector<std::string> noms_lignes;  // by line offset; empty names for unnamed lines
};

inline constexpr std::string_view nom_ligne_repere = "GPIO17";
inline constexpr std::array<std::string_view, 3> etiquettes_puces_pi{
    "pinctrl-bcm2835",  // Pi 1, 2, 3 and Zero
    "pinctrl-bcm2711",  // Pi 4 and 400
    "pinctrl-rp1",      // Pi 5
};
inline constexpr std::string_view dossier_peripheriques = "/dev";
inline constexpr std::string_view prefixe_puce = "gpiochip";

// The gpiochipN entries of `dossier`, by increasing N; none when it cannot be read.
std::vector<std::filesystem::path> puces_presentes(const std::filesystem::path& dossier);

// The first chip with the marker line, else the first with a Pi label.
std::optional<std::size_t> choisir_puce(std::span<const description_puce> puces);

// What the open chip `fd` tells of itself through the GPIO ioctls.
std::optional<description_puce> decrire_puce(int fd);

using lecteur_description = std::optional<description_puce> (*)(int fd);

// The Pi's chip, open, with the entry it was found at and what it told of itself.
struct puce_pi {
    descripteur fd;
    std::filesystem::path chemin;
    description_puce description;
};

// Opens the chips of `dossier` and keeps the Pi's, as ouvrir_puce_pi does. Nothing, with errno
// set as ouvrir_puce_pi sets it, when there is none.
std::optional<puce_pi> trouver_puce_pi(const std::filesystem::path& dossier, lecteur_description lire);

// Opens the chips of `dossier` and keeps the Pi's. Invalid, with errno set, when there is none:
// ENOENT without any chip, the open error when none could be opened, ENODEV otherwise.
// `lire` is decrire_puce on a board; test code reads prepared files instead.
descripteur ouvrir_puce_pi(const std::filesystem::path& dossier, lecteur_description lire);
