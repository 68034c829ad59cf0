#include "simulation/trace_installation.h"

#include <cstdio>

#include "board/simulee/journal.h"

namespace {
constexpr int largeur_nom = 12;
constexpr int largeur_genre = 18;

// A console line as a person reads it: UTF-8 text as it is (the messages are French), control
// characters and bytes that are no UTF-8 escaped as litteral() does.
std::string lisible(std::string_view texte) {
    std::string resultat;
    std::size_t i = 0;
    while (i < texte.size()) {
        const auto octet = static_cast<unsigned char>(texte[i]);
        const std::size_t longueur = octet >= 0xF0 && octet < 0xF5 ? 4 : octet >= 0xE0 ? 3 : octet >= 0xC2 ? 2 : 1;
        bool utf8 = octet >= 0xC2 && octet < 0xF5 && i + longueur <= texte.size();
        for (std::size_t k = 1; utf8 && k < longueur; ++k) {
            utf8 = (static_cast<unsigned char>(texte[i + k]) & 0xC0) == 0x80;
        }
        if (utf8) {
            resultat.append(texte.substr(i, longueur));
            i += longueur;
        } else {
            resultat += litteral(texte.substr(i, 1));
            ++i;
        }
    }
    return resultat;
}
}  // namespace

struct trace_installation::ligne_en_cours {
    std::string nom;
    std::string genre;
    std::string texte;
    instant debut = 0;
};

trace_installation::trace_installation(std::ostream& sortie, const ordonnanceur& temps)
    : sortie_(sortie), temps_(temps) {}

trace_installation::~trace_installation() { terminer(); }

void trace_installation::noter(std::string_view nom, std::string_view genre, std::string_view detail) {
    noter(temps_.maintenant(), nom, genre, detail);
}

void trace_installation::noter(instant quand, std::string_view nom, std::string_view genre,
                               std::string_view detail) {
    char tete[64];
    std::snprintf(tete, sizeof tete, "%-*.*s %-*.*s", largeur_nom, static_cast<int>(nom.size()),
                  nom.data(), largeur_genre, static_cast<int>(genre.size()), genre.data());
    sortie_ << heure_lisible(quand) << tete << detail << '\n';
}

void trace_installation::suivre(const std::string& nom, carte_simulee& carte) {
    carte.observer([this, nom](const entree_journal& entree) {
        char tete[64];
        std::snprintf(tete, sizeof tete, "%-*s ", largeur_nom, nom.c_str());
        sortie_ << heure_lisible(entree.quand) << tete << decrire_sans_heure(entree) << '\n';
    });
}

void trace_installation::suivre(const std::string& nom, module_emule& module) {
    module.observer([this, nom](std::string_view quoi, std::string_view detail) {
        const bool octets = quoi == "emet" || quoi == "perdu" || quoi == "relaie";
        const std::string genre = "module " + std::string(quoi);
        noter(nom, genre, octets ? "\"" + std::string(detail) + "\"" : std::string(detail));
    });
}

void trace_installation::suivre(const std::string& nom, console_carte& console) {
    auto sortie = std::make_shared<ligne_en_cours>(ligne_en_cours{nom, "console sortie", {}, 0});
    auto erreur = std::make_shared<ligne_en_cours>(ligne_en_cours{nom, "console erreur", {}, 0});
    lignes_.push_back(sortie);
    lignes_.push_back(erreur);
    console.observer([this, sortie, erreur](canal_console canal, std::string_view texte) {
        ligne_en_cours& ligne = canal == canal_console::sortie ? *sortie : *erreur;
        for (const char c : texte) {
            if (ligne.texte.empty()) {
                ligne.debut = temps_.maintenant();
            }
            if (c == '\n') {
                noter(ligne.debut, ligne.nom, ligne.genre, "\"" + lisible(ligne.texte) + "\"");
                ligne.texte.clear();
            } else {
                ligne.texte += c;
            }
        }
    });
}

void trace_installation::terminer() {
    for (const auto& ligne : lignes_) {
        if (!ligne->texte.empty()) {
            noter(ligne->debut, ligne->nom, ligne->genre, "\"" + lisible(ligne->texte) + "\" (sans fin de ligne)");
            ligne->texte.clear();
        }
    }
    sortie_.flush();
}
