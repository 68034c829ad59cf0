// The caller's groups against the devices' group owners, read from the nodes themselves: the
// udev rules of the board's system decide them (dialout, i2c, gpio on Raspberry Pi OS).
#include <sys/stat.h>

#include <algorithm>

#include "board/linux/racine.h"
#include "diagnostic/messages.h"
#include "diagnostic/systeme.h"
#include "diagnostic/verifications.h"

namespace {

void ajouter_une_fois(std::vector<std::string>& noms, std::string nom) {
    if (std::ranges::find(noms, nom) == noms.end()) {
        noms.push_back(std::move(nom));
    }
}

std::string joindre(const std::vector<std::string>& noms, std::string_view entre) {
    std::string texte;
    for (const std::string& nom : noms) {
        if (!texte.empty()) {
            texte += entre;
        }
        texte += nom;
    }
    return texte;
}

}  // namespace

verification verifier_groupes(const sondes& noyau, const identite& appelant,
                              std::span<const std::string> peripheriques) {
    if (appelant.uid == 0) {
        return reussie(message::groupes, message::groupes_root);
    }
    std::vector<std::string> tenus;
    std::vector<std::string> manquants;
    std::vector<std::string> reserves_root;  // devices only root's group has
    bool compares = false;
    for (const std::string& peripherique : peripheriques) {
        const std::filesystem::path noeud = chemin_sous_racine(peripherique);
        struct stat etat {};
        if (::stat(noeud.c_str(), &etat) != 0) {
            continue;
        }
        compares = true;
        if (std::ranges::find(appelant.groupes, etat.st_gid) != appelant.groupes.end()) {
            ajouter_une_fois(tenus, nom_groupe(etat.st_gid));
        } else if (noyau.acces_lecture_ecriture(noeud) == 0) {
            continue;  // open to everyone: its group is not needed
        } else if (etat.st_gid == 0) {
            ajouter_une_fois(reserves_root, peripherique);
        } else {
            ajouter_une_fois(manquants, nom_groupe(etat.st_gid));
        }
    }
    if (!compares) {
        return sautee(message::groupes, message::groupes_aucun_peripherique);
    }
    if (manquants.empty() && reserves_root.empty()) {
        return reussie(message::groupes, tenus.empty() ? std::string(message::groupes_inutiles)
                                                       : std::string(message::groupes_membre) +
                                                             joindre(tenus, message::entre_groupes));
    }
    std::vector<std::string> constats;
    if (!manquants.empty()) {
        constats.push_back(std::string(message::groupes_manquants) + joindre(manquants, message::entre_groupes) +
                           std::string(message::groupes_commande) + joindre(manquants, ",") +
                           std::string(message::groupes_commande_fin));
    }
    for (const std::string& peripherique : reserves_root) {
        constats.push_back(peripherique + std::string(message::groupe_root));
    }
    return echouee(message::groupes, joindre(constats, message::entre_constats));
}
