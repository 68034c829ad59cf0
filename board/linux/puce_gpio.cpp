#include "board/linux/puce_gpio.h"

#include <fcntl.h>
#include <linux/gpio.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>
#include <utility>

namespace {

// The N of "gpiochipN", or nothing for any other name.
std::optional<unsigned> numero_puce(std::string_view nom) {
    if (!nom.starts_with(prefixe_puce) || nom.size() == prefixe_puce.size()) {
        return std::nullopt;
    }
    nom.remove_prefix(prefixe_puce.size());
    unsigned numero = 0;
    const auto [fin, erreur] = std::from_chars(nom.data(), nom.data() + nom.size(), numero);
    if (erreur != std::errc{} || fin != nom.data() + nom.size()) {
        return std::nullopt;
    }
    return numero;
}

// The kernel's names are NUL-padded, and NUL-terminated unless they fill the field.
std::string texte_fixe(const char* champ, std::size_t taille) {
    return std::string(champ, strnlen(champ, taille));
}

}  // namespace

std::vector<std::filesystem::path> puces_presentes(const std::filesystem::path& dossier) {
    std::vector<std::pair<unsigned, std::filesystem::path>> trouvees;
    std::error_code erreur;
    std::filesystem::directory_iterator entree(dossier, erreur);
    for (; !erreur && entree != std::filesystem::directory_iterator(); entree.increment(erreur)) {
        if (const auto numero = numero_puce(entree->path().filename().native())) {
            trouvees.emplace_back(*numero, entree->path());
        }
    }
    std::sort(trouvees.begin(), trouvees.end());
    std::vector<std::filesystem::path> chemins;
    for (auto& [numero, chemin] : trouvees) {
        chemins.push_back(std::move(chemin));
    }
    return chemins;
}

std::optional<std::size_t> choisir_puce(std::span<const description_puce> puces) {
    for (std::size_t i = 0; i < puces.size(); ++i) {
        if (std::ranges::find(puces[i].noms_lignes, nom_ligne_repere) != puces[i].noms_lignes.end()) {
            return i;
        }
    }
    for (std::size_t i = 0; i < puces.size(); ++i) {
        if (std::ranges::find(etiquettes_puces_pi, puces[i].etiquette) != etiquettes_puces_pi.end()) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<description_puce> decrire_puce(int fd) {
    gpiochip_info puce{};
    if (::ioctl(fd, GPIO_GET_CHIPINFO_IOCTL, &puce) < 0) {
        return std::nullopt;
    }
    description_puce description;
    description.etiquette = texte_fixe(puce.label, sizeof puce.label);
    for (__u32 decalage = 0; decalage < puce.lines; ++decalage) {
        gpio_v2_line_info ligne{};  // the kernel wants the reserved fields zero
        ligne.offset = decalage;
        if (::ioctl(fd, GPIO_V2_GET_LINEINFO_IOCTL, &ligne) < 0) {
            return std::nullopt;
        }
        description.noms_lignes.push_back(texte_fixe(ligne.name, sizeof ligne.name));
    }
    return description;
}

namespace {

struct recherche {
    std::optional<puce_pi> puce;
    int erreur;
};

recherche chercher(const std::filesystem::path& dossier, lecteur_description lire) {
    const std::vector<std::filesystem::path> chemins = puces_presentes(dossier);
    if (chemins.empty()) {
        return {std::nullopt, ENOENT};
    }
    std::vector<descripteur> ouvertes;
    std::vector<description_puce> descriptions;
    std::vector<std::filesystem::path> chemins_ouverts;
    int erreur_ouverture = 0;
    for (const std::filesystem::path& chemin : chemins) {
        descripteur fd(::open(chemin.c_str(), O_RDWR | O_CLOEXEC));
        if (!fd.valide()) {
            erreur_ouverture = errno;  // EACCES when the user is not in the gpio group
            continue;
        }
        if (auto description = lire(fd.valeur())) {
            descriptions.push_back(std::move(*description));
            ouvertes.push_back(std::move(fd));
            chemins_ouverts.push_back(chemin);
        }
    }
    if (const auto choix = choisir_puce(descriptions)) {
        return {puce_pi{std::move(ouvertes[*choix]), std::move(chemins_ouverts[*choix]),
                        std::move(descriptions[*choix])},
                0};
    }
    return {std::nullopt, ouvertes.empty() && erreur_ouverture != 0 ? erreur_ouverture : ENODEV};
}  // the other chips are closed here

}  // namespace

std::optional<puce_pi> trouver_puce_pi(const std::filesystem::path& dossier, lecteur_description lire) {
    recherche resultat = chercher(dossier, lire);
    if (!resultat.puce) {
        errno = resultat.erreur;
    }
    return std::move(resultat.puce);
}

descripteur ouvrir_puce_pi(const std::filesystem::path& dossier, lecteur_description lire) {
    std::optional<puce_pi> trouvee = trouver_puce_pi(dossier, lire);
    return trouvee ? std::move(trouvee->fd) : descripteur{};
}
