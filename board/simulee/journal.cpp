#include "board/simulee/journal.h"

#include <cstdio>
#include <string_view>

std::string litteral(std::string_view octets) {
    std::string resultat;
    for (const char c : octets) {
        const auto octet = static_cast<unsigned char>(c);
        switch (c) {
            case '\r': resultat += "\\r"; break;
            case '\n': resultat += "\\n"; break;
            case '\t': resultat += "\\t"; break;
            case '\\': resultat += "\\\\"; break;
            case '"': resultat += "\\\""; break;
            default:
                if (octet >= 0x20 && octet < 0x7F) {
                    resultat += c;
                } else {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", octet);
                    resultat += hex;
                }
        }
    }
    return resultat;
}

namespace {

std::string_view nom(genre_entree genre) {
    switch (genre) {
        case genre_entree::setup: return "setup";
        case genre_entree::mode_broche: return "mode";
        case genre_entree::niveau_broche: return "niveau";
        case genre_entree::pause: return "pause";
        case genre_entree::ouverture_serie: return "ouverture serie";
        case genre_entree::fermeture_serie: return "fermeture serie";
        case genre_entree::envoi: return "envoi";
        case genre_entree::lecture: return "lecture";
        case genre_entree::vidage: return "vidage";
        case genre_entree::ouverture_i2c: return "ouverture i2c";
        case genre_entree::fermeture_i2c: return "fermeture i2c";
        case genre_entree::ecriture_registre: return "ecriture registre";
        case genre_entree::lecture_registre: return "lecture registre";
        case genre_entree::lecture_mot: return "lecture mot";
    }
    return "?";
}

std::string format(const char* modele, auto... valeurs) {
    char tampon[160];
    std::snprintf(tampon, sizeof tampon, modele, valeurs...);
    return tampon;
}

}  // namespace

std::string heure_lisible(instant quand) {
    return format("%11.6f s  ", static_cast<double>(quand) / 1e6);
}

std::string decrire(const entree_journal& entree) {
    return heure_lisible(entree.quand) + decrire_sans_heure(entree);
}

std::string decrire_sans_heure(const entree_journal& e) {
    std::string ligne = format("%-18s", std::string(nom(e.genre)).c_str());
    switch (e.genre) {
        case genre_entree::setup:
            return ligne + format("-> %d", e.resultat);
        case genre_entree::mode_broche:
            return ligne + format("broche %d mode %d", e.numero, e.valeur);
        case genre_entree::niveau_broche:
            return ligne + format("broche %d niveau %d%s", e.numero, e.valeur,
                                  e.resultat < 0 ? " (refuse)" : "");
        case genre_entree::pause:
            return ligne + format("%d ms", e.valeur);
        case genre_entree::ouverture_serie:
            return ligne + format("%s %d bauds -> %d", e.texte.c_str(), e.valeur, e.resultat);
        case genre_entree::fermeture_serie:
            return ligne + format("[%d]", e.poignee);
        case genre_entree::envoi:
            return ligne + format("[%d] \"%s\"", e.poignee, litteral(e.texte).c_str());
        case genre_entree::lecture:
            if (e.resultat < 0) {
                return ligne + format("[%d] delai depasse", e.poignee);
            }
            return ligne + format("[%d] 0x%02X \"%s\"", e.poignee, e.resultat,
                                  litteral(std::string(1, static_cast<char>(e.resultat))).c_str());
        case genre_entree::vidage:
            return ligne + format("[%d] %d octets perdus", e.poignee, e.valeur);
        case genre_entree::ouverture_i2c:
            return ligne + format("0x%02X -> %d", e.numero, e.resultat);
        case genre_entree::fermeture_i2c:
            return ligne + format("[%d] 0x%02X", e.poignee, e.numero);
        case genre_entree::ecriture_registre:
            return ligne + format("[%d] 0x%02X reg %d <- 0x%02X%s", e.poignee, e.numero, e.registre,
                                  e.valeur, e.resultat < 0 ? " (echec)" : "");
        case genre_entree::lecture_registre:
        case genre_entree::lecture_mot:
            return ligne + format("[%d] 0x%02X reg %d -> %d", e.poignee, e.numero, e.registre,
                                  e.resultat);
    }
    return ligne;
}
