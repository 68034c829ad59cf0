#include "releves/etat_journal.h"

#include <charconv>

namespace {

constexpr std::string_view echec_ouverture = "Failed to open files: ";
constexpr std::string_view absent = "No such file or directory";
constexpr std::string_view interdit = "Permission denied";
// A file cut short (a copy stopped early, a card full) or overwritten in its header.
constexpr std::string_view illisibles[] = {"No data available", "Bad message"};
constexpr std::string_view echec_dossier = "Failed to open ", suite_absent = ": No such file or directory";
constexpr std::string_view sans_droits = "No journal files were opened due to insufficient permissions.";
constexpr std::string_view aucun_fichier = "No journal files were found.";
constexpr std::string_view fichier_tronque_debut = "Journal file ", fichier_tronque_fin = " is truncated, ignoring file.";
// journalctl's advice after the rights' message, about other users' messages: not ours.
constexpr std::string_view conseil = "Hint:";

constexpr std::string_view champ_chemin = "File path: ";
constexpr std::string_view champ_entrees = "Entry objects: ";

std::string ligne(const std::string& texte) {
    return "quento-releves : " + texte + "\n";
}

std::string verification(const source_journal& source) {
    return "« journalctl --verify " + argument_source(source) + " »";
}

}  // namespace

std::string nom_source(const source_journal& source) {
    switch (source.type) {
    case source_journal::genre::fichier:
        return "le fichier « " + source.chemin + " »";
    case source_journal::genre::repertoire:
        return "le dossier « " + source.chemin + " »";
    case source_journal::genre::espace_de_noms:
        break;
    }
    return std::string("le journal « ") + espace_de_noms + " »";
}

avis_journalctl traduire_journalctl(std::string_view erreurs, int statut, const source_journal& source) {
    avis_journalctl avis;
    avis.bloquant = statut != 0;
    bool dit = false;
    std::size_t debut = 0;
    while (debut < erreurs.size()) {
        const std::size_t fin = std::min(erreurs.find('\n', debut), erreurs.size());
        const std::string_view l = erreurs.substr(debut, fin - debut);
        debut = fin + 1;
        if (l.empty() || l.starts_with(conseil) || l.front() == ' ') {
            continue;
        }
        dit = true;
        if (l.starts_with(echec_ouverture)) {
            const std::string_view raison = l.substr(echec_ouverture.size());
            if (raison == absent) {
                avis.texte += ligne(nom_source(source) + " n'existe pas");
            } else if (raison == interdit) {
                avis.texte += ligne("pas le droit de lire " + nom_source(source) +
                                    " : lisez-le avec sudo, ou donnez-vous le droit de le lire (chmod)");
            } else if (raison == illisibles[0] || raison == illisibles[1]) {
                avis.texte += ligne(nom_source(source) +
                                    " est tronqué ou abîmé : journalctl ne peut pas l'ouvrir ; recopiez-le depuis "
                                    "la carte, ou " + verification(source) + " dit ce qui manque");
            } else {
                avis.texte += ligne("journalctl ne peut pas ouvrir " + nom_source(source) + " : " + std::string(raison));
            }
        } else if (l.starts_with(echec_dossier) && l.ends_with(suite_absent)) {
            avis.texte += ligne(nom_source(source) + " n'existe pas");
        } else if (l == sans_droits) {
            avis.bloquant = true;
            avis.texte += ligne("pas le droit de lire " + nom_source(source) + " : ajoutez-vous au groupe " +
                                groupe_journal + " (sudo adduser $USER " + groupe_journal +
                                "), puis ouvrez une nouvelle session");
        } else if (l == aucun_fichier) {
            avis.texte += ligne(nom_source(source) + " ne contient aucun fichier de journal");
        } else if (l.starts_with(fichier_tronque_debut) && l.ends_with(fichier_tronque_fin)) {
            avis.abime = true;
            const std::string_view fichier = l.substr(
                fichier_tronque_debut.size(), l.size() - fichier_tronque_debut.size() - fichier_tronque_fin.size());
            avis.texte += ligne("le fichier de journal « " + std::string(fichier) +
                                " » est tronqué : ses relevés sont laissés de côté ; recopiez-le depuis la carte");
        } else {
            avis.texte += ligne("journalctl : " + std::string(l));
        }
    }
    if (statut != 0 && !dit) {
        avis.texte += ligne("journalctl n'a pas pu lire " + nom_source(source) + " (statut " + std::to_string(statut) + ")");
    }
    return avis;
}

std::vector<std::string> arguments_entetes(const source_journal& source) {
    return {"journalctl", "--no-pager", "--header", argument_source(source)};
}

entetes_journal lire_entetes(std::string_view texte) {
    entetes_journal e;
    std::size_t debut = 0;
    while (debut < texte.size()) {
        const std::size_t fin = std::min(texte.find('\n', debut), texte.size());
        const std::string_view l = texte.substr(debut, fin - debut);
        debut = fin + 1;
        if (l.starts_with(champ_chemin)) {
            ++e.fichiers;
        } else if (l.starts_with(champ_entrees)) {
            const std::string_view n = l.substr(champ_entrees.size());
            std::uint64_t valeur = 0;
            if (std::from_chars(n.data(), n.data() + n.size(), valeur).ec == std::errc{}) {
                e.entrees += valeur;
            }
        }
    }
    return e;
}

std::string texte_abime(const source_journal& source, std::size_t executions, std::uint64_t lues,
                        std::uint64_t comptees) {
    return ligne(nom_source(source) + " est abîmé : " + std::to_string(executions) +
                 " exécutions lues, mais " + std::to_string(comptees - lues) + " de ses " + std::to_string(comptees) +
                 " entrées sont illisibles ; " + verification(source) + " dit où");
}
