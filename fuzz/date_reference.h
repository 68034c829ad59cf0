// A second, deliberately plain reading of a date text, for the fuzz targets to hold the clock
// writer to: what the seven clock registers must receive, or nothing when the text is no date.
//
// A date is the first 24 characters of what ctime writes, "Www Mmm dd hh:mm:ss yyyy": the
// English weekday and month names exactly, the day's tens a space or a digit, every other
// number position a digit, day 1-31, hours 0-23, minutes 0-59, seconds 0-60 (a leap second).
// The separators are not looked at, as the writer does not look at them.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

using registres_date = std::array<int, 7>;  // registers 0-6: s, min, h, weekday, day, month, year

namespace reference_date {

inline int bcd(int valeur) {
    return (valeur / 10) << 4 | (valeur % 10);
}

inline bool chiffre(char c) {
    return c >= '0' && c <= '9';
}

// 1-based index of `nom` among the three-letter `noms`, 0 if absent.
inline int rang(std::string_view noms, std::string_view nom) {
    for (std::size_t i = 0; i + 3 <= noms.size(); i += 3) {
        if (noms.substr(i, 3) == nom) {
            return static_cast<int>(i / 3) + 1;
        }
    }
    return 0;
}

}  // namespace reference_date

inline std::optional<registres_date> registres_attendus(std::string_view texte) {
    using namespace reference_date;
    if (texte.size() < 24) {
        return std::nullopt;
    }
    const int jour_semaine = rang("MonTueWedThuFriSatSun", texte.substr(0, 3));
    const int mois = rang("JanFebMarAprMayJunJulAugSepOctNovDec", texte.substr(4, 3));
    for (const std::size_t p : {9, 11, 12, 14, 15, 17, 18, 20, 21, 22, 23}) {
        if (!chiffre(texte[p])) {
            return std::nullopt;
        }
    }
    if (texte[8] != ' ' && !chiffre(texte[8])) {
        return std::nullopt;
    }
    const auto nombre = [&](std::size_t p) {
        return (texte[p] == ' ' ? 0 : texte[p] - '0') * 10 + (texte[p + 1] - '0');
    };
    const int jour = nombre(8);
    const int heures = nombre(11);
    const int minutes = nombre(14);
    const int secondes = nombre(17);
    const int annee = nombre(22);
    if (jour_semaine == 0 || mois == 0 || jour < 1 || jour > 31 || heures > 23 || minutes > 59 ||
        secondes > 60) {
        return std::nullopt;
    }
    return registres_date{bcd(secondes), bcd(minutes), bcd(heures), jour_semaine,
                          bcd(jour),     bcd(mois),    bcd(annee)};
}

// The register writes a clock writer must leave in the journal for `texte`: seven in register
// order, or none.
inline std::vector<std::pair<int, int>> ecritures_attendues(std::string_view texte) {
    std::vector<std::pair<int, int>> ecritures;
    if (const auto registres = registres_attendus(texte)) {
        for (int r = 0; r < 7; ++r) {
            ecritures.emplace_back(r, (*registres)[r]);
        }
    }
    return ecritures;
}
