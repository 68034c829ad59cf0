#include "vues/trace_installation.h"

#include <cstdio>
#include <string>

#include "board/simulee/journal.h"

namespace {
constexpr int largeur_nom = 12;
constexpr int largeur_genre = 18;

std::string_view genre_module(activite_module::genre quoi) {
    switch (quoi) {
        case activite_module::genre::emet: return "module emet";
        case activite_module::genre::relaie: return "module relaie";
        case activite_module::genre::perdu: return "module perdu";
        case activite_module::genre::retenu: return "module retenu";
        case activite_module::genre::radio: return "module radio";
        case activite_module::genre::recu_radio:
        case activite_module::genre::etat:
        case activite_module::genre::ecoute:
        case activite_module::genre::entendu: break;  // the statuses and the relaying already say it
    }
    return {};
}

// `texte` between double quotes, then `apres`. Built by appending: GCC 12 warns falsely
// (-Wrestrict) on a literal prepended to a string.
std::string entre_guillemets(std::string_view texte, std::string_view apres = {}) {
    std::string resultat;
    resultat.reserve(texte.size() + apres.size() + 2);
    resultat.append(1, '"').append(texte).append(1, '"').append(apres);
    return resultat;
}
}  // namespace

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

void trace_installation::ligne(instant quand, std::string_view nom, std::string_view genre,
                               std::string_view detail) {
    char tete[64];
    std::snprintf(tete, sizeof tete, "%-*.*s %-*.*s", largeur_nom, static_cast<int>(nom.size()), nom.data(),
                  largeur_genre, static_cast<int>(genre.size()), genre.data());
    sortie_ << heure_lisible(quand) << tete << detail << '\n';
}

void trace_installation::recevoir(const evenement_installation& e) {
    switch (e.quoi_genre) {
        case evenement_installation::genre::programme: {
            char tete[64];
            std::snprintf(tete, sizeof tete, "%-*.*s ", largeur_nom, static_cast<int>(e.carte.size()),
                          e.carte.data());
            sortie_ << heure_lisible(e.quand) << tete << decrire_sans_heure(*e.entree) << '\n';
            break;
        }
        case evenement_installation::genre::module: {
            const std::string_view genre = genre_module(e.module->quoi);
            if (genre.empty()) {
                break;
            }
            const bool octets = e.module->quoi != activite_module::genre::radio;
            ligne(e.quand, e.carte, genre,
                  octets ? entre_guillemets(litteral(e.module->texte)) : std::string(e.module->texte));
            break;
        }
        case evenement_installation::genre::ligne:
            ligne(e.quand, e.carte, "envoi", entre_guillemets(litteral(e.texte)));
            break;
        case evenement_installation::genre::console:
            ligne(e.quand, e.carte, e.canal == canal_console::sortie ? "console sortie" : "console erreur",
                  entre_guillemets(lisible(e.texte), e.fin_ligne ? "" : " (sans fin de ligne)"));
            break;
        case evenement_installation::genre::note:
            ligne(e.quand, e.carte, e.quoi, e.texte);
            break;
    }
}

void trace_installation::terminer(instant /*fin*/) { sortie_.flush(); }

std::string trace_installation::ligne_coupure(std::uint64_t taille) {
    return "… taille maximale atteinte (" + std::to_string(taille) + " octets) : la suite n'est pas écrite\n";
}
