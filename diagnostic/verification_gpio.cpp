// The Pi's GPIO chip, found by the board back end's own lookup, and the module's lines on it.
// Line info is a question to the chip: it requests nothing and changes no line.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "board/linux/racine.h"
#include "diagnostic/lignes_module.h"
#include "diagnostic/messages.h"
#include "diagnostic/peripheriques.h"
#include "diagnostic/verifications.h"

namespace {

// The chip's name as the board shows it: "/dev/gpiochip0".
std::string nom_sur_carte(const std::filesystem::path& chemin) {
    return std::string(dossier_peripheriques) + "/" + chemin.filename().string();
}

// "GPIO 17, broche 11 (réveil du module)"
std::string sujet_ligne(const broche_wiringpi& broche, std::string_view role) {
    return "GPIO " + std::to_string(broche.bcm) + ", broche " + std::to_string(broche.connecteur) + " (" +
           std::string(role) + ")";
}

std::string constat_puce(const puce_pi& puce) {
    const auto& noms = puce.description.noms_lignes;
    std::string constat = nom_sur_carte(puce.chemin) + " (" + puce.description.etiquette;
    if (std::ranges::find(noms, nom_ligne_repere) != noms.end()) {
        return constat + std::string(message::puce_par_ligne) + std::string(nom_ligne_repere);
    }
    return constat + std::string(message::puce_par_etiquette);
}

std::string constat_absence(int erreur) {
    switch (erreur) {
        case ENOENT:
            return std::string(message::aucune_puce);
        case ENODEV:
            return std::string(message::aucune_puce_pi);
        default:
            return std::string(message::puces_fermees) + std::strerror(erreur);
    }
}

}  // namespace

verifications_gpio verifier_gpio(const sondes& noyau) {
    verifications_gpio resultat;
    const std::filesystem::path dossier = chemin_sous_racine(dossier_peripheriques);
    const std::optional<puce_pi> puce = trouver_puce_pi(dossier, noyau.lecteur_puce());
    if (puce) {
        resultat.faites.push_back(reussie(message::puce, constat_puce(*puce)));
        resultat.puce = nom_sur_carte(puce->chemin);
    } else {
        resultat.faites.push_back(echouee(message::puce, constat_absence(errno)));
        if (const auto presentes = puces_presentes(dossier); !presentes.empty()) {
            resultat.puce = nom_sur_carte(presentes.front());
        }
    }

    for (const ligne_module& ligne : lignes_module()) {
        const broche_wiringpi branchement = *broche(ligne.broche_wiringpi);
        const std::string sujet = sujet_ligne(branchement, ligne.role);
        if (!puce) {
            resultat.faites.push_back(sautee(sujet, message::ligne_non_verifiee));
            continue;
        }
        const reponse<etat_ligne> lue = noyau.lire_ligne(puce->fd.valeur(), static_cast<unsigned>(branchement.bcm));
        if (!lue.valeur) {
            resultat.faites.push_back(echouee(sujet, std::string(message::ligne_illisible) + std::strerror(lue.erreur)));
        } else if (!lue.valeur->utilisee) {
            resultat.faites.push_back(reussie(sujet, message::ligne_libre));
        } else if (lue.valeur->consommateur.empty()) {
            resultat.faites.push_back(echouee(sujet, message::ligne_utilisee_anonyme));
        } else {
            resultat.faites.push_back(echouee(sujet, std::string(message::ligne_utilisee) + lue.valeur->consommateur));
        }
    }
    return resultat;
}
