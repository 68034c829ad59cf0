#include "commun/valeurs.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

struct unite_duree {
    std::string_view suffixe;
    double microsecondes;
};
// Longest suffixes first: "ms" and "min" before "s" and "m"-less ones.
constexpr std::array<unite_duree, 5> unites{{
    {"min", 60e6},
    {"ms", 1e3},
    {"s", 1e6},
    {"h", 3600e6},
    {"j", 86400e6},
}};

}  // namespace

std::optional<double> lire_nombre(const std::string& texte) {
    if (texte.empty()) {
        return std::nullopt;
    }
    char* fin = nullptr;
    const double valeur = std::strtod(texte.c_str(), &fin);
    if (fin != texte.c_str() + texte.size() || !std::isfinite(valeur)) {
        return std::nullopt;
    }
    return valeur;
}

std::optional<long long> lire_entier(const std::string& texte) {
    if (texte.empty()) {
        return std::nullopt;
    }
    char* fin = nullptr;
    errno = 0;
    const long long valeur = std::strtoll(texte.c_str(), &fin, 10);
    if (fin != texte.c_str() + texte.size() || errno != 0) {
        return std::nullopt;
    }
    return valeur;
}

std::optional<std::int64_t> lire_duree(const std::string& texte) {
    double facteur = 1e6;
    std::string chiffres = texte;
    for (const auto& unite : unites) {
        if (texte.size() > unite.suffixe.size() && texte.ends_with(unite.suffixe)) {
            facteur = unite.microsecondes;
            chiffres = texte.substr(0, texte.size() - unite.suffixe.size());
            break;
        }
    }
    const auto valeur = lire_nombre(chiffres);
    if (!valeur || *valeur < 0 || *valeur * facteur > 9e18) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::llround(*valeur * facteur));
}
