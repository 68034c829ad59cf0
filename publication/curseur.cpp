#include "publication/curseur.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commun/descripteur.h"

namespace {

constexpr const char* nom_curseur = "curseur";
constexpr const char* suffixe_nouveau = ".nouveau";

std::string raison(const std::string& quoi) { return quoi + " : " + std::strerror(errno); }

}  // namespace

std::optional<std::string> lire_curseur(const std::string& dossier, std::string& erreur) {
    std::optional<std::string> contenu = lire_fichier_etat(dossier, nom_curseur, erreur);
    if (!contenu) {
        return std::nullopt;
    }
    while (!contenu->empty() && (contenu->back() == '\n' || contenu->back() == '\r')) {
        contenu->pop_back();
    }
    if (contenu->empty()) {
        return std::nullopt;
    }
    return contenu;
}

bool ecrire_curseur(const std::string& dossier, const std::string& curseur, std::string& erreur) {
    return ecrire_fichier_etat(dossier, nom_curseur, curseur + "\n", erreur);
}

std::optional<std::string> lire_fichier_etat(const std::string& dossier, const std::string& nom, std::string& erreur) {
    const std::string chemin = dossier + "/" + nom;
    descripteur fichier(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fichier.valide()) {
        if (errno != ENOENT) {
            erreur = raison(chemin);
        }
        return std::nullopt;
    }
    std::string contenu;
    char tampon[512];
    for (;;) {
        const ssize_t lus = ::read(fichier.valeur(), tampon, sizeof tampon);
        if (lus < 0 && errno == EINTR) {
            continue;
        }
        if (lus < 0) {
            erreur = raison(chemin);
            return std::nullopt;
        }
        if (lus == 0) {
            break;
        }
        contenu.append(tampon, static_cast<std::size_t>(lus));
    }
    return contenu;
}

bool ecrire_fichier_etat(const std::string& dossier, const std::string& nom, const std::string& contenu,
                         std::string& erreur) {
    const std::string chemin = dossier + "/" + nom;
    const std::string nouveau = chemin + suffixe_nouveau;
    {
        descripteur fichier(::open(nouveau.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!fichier.valide()) {
            erreur = raison(nouveau);
            return false;
        }
        std::size_t ecrits = 0;
        while (ecrits < contenu.size()) {
            const ssize_t n = ::write(fichier.valeur(), contenu.data() + ecrits, contenu.size() - ecrits);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                erreur = raison(nouveau);
                return false;
            }
            ecrits += static_cast<std::size_t>(n);
        }
        if (::fsync(fichier.valeur()) != 0) {
            erreur = raison(nouveau);
            return false;
        }
    }
    if (::rename(nouveau.c_str(), chemin.c_str()) != 0) {
        erreur = raison(chemin);
        return false;
    }
    // The rename lives in the directory: flushed with it, it survives a power cut.
    descripteur repertoire(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!repertoire.valide() || ::fsync(repertoire.valeur()) != 0) {
        erreur = raison(dossier);
        return false;
    }
    return true;
}
