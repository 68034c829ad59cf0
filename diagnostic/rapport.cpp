#include "diagnostic/rapport.h"

#include <algorithm>

#include "diagnostic/messages.h"

namespace {

verification faite(etat_verification etat, std::string_view sujet, std::string_view constat) {
    std::string texte(sujet);
    texte += message::separateur;
    texte += constat;
    return {etat, std::move(texte)};
}

}  // namespace

verification reussie(std::string_view sujet, std::string_view constat) {
    return faite(etat_verification::ok, sujet, constat);
}
verification echouee(std::string_view sujet, std::string_view constat) {
    return faite(etat_verification::echec, sujet, constat);
}
verification sautee(std::string_view sujet, std::string_view constat) {
    return faite(etat_verification::sautee, sujet, constat);
}

std::string ligne_verification(const verification& v) {
    switch (v.etat) {
        case etat_verification::ok:
            return std::string(message::colonne_ok) + v.texte;
        case etat_verification::echec:
            return std::string(message::colonne_echec) + v.texte;
        case etat_verification::sautee:
            break;
    }
    return std::string(message::colonne_sautee) + v.texte;
}

std::string ligne_bilan(std::span<const verification> faites) {
    const auto echecs = std::ranges::count(faites, etat_verification::echec, &verification::etat);
    const std::string total = std::to_string(faites.size());
    if (echecs == 0) {
        return std::string(message::bilan_ok) + total + std::string(message::bilan_ok_fin);
    }
    return std::string(message::bilan) + std::to_string(echecs) +
           std::string(echecs == 1 ? message::bilan_un_echec : message::bilan_echecs) + total +
           std::string(message::bilan_fin);
}
