#include "commun/texte_erreur.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace {

struct erreur_nommee {
    int numero;
    const char* texte;
};
constexpr std::array<erreur_nommee, 14> erreurs{{
    {ENOENT, "fichier ou dossier introuvable"},
    {ENOTDIR, "un élément du chemin n'est pas un dossier"},
    {EISDIR, "c'est un dossier"},
    {EACCES, "permission refusée"},
    {EPERM, "opération non permise"},
    {EROFS, "système de fichiers en lecture seule"},
    {ENOSPC, "plus de place sur le périphérique"},
    {EDQUOT, "quota d'espace disque dépassé"},
    {EFBIG, "fichier trop grand"},
    {EIO, "erreur d'entrée-sortie"},
    {ENAMETOOLONG, "nom de fichier trop long"},
    {ELOOP, "trop de liens symboliques"},
    {ENXIO, "aucun lecteur au bout du tube"},
    {EPIPE, "le lecteur du tube est parti"},
}};

}  // namespace

std::string texte_erreur(int numero) {
    for (const auto& e : erreurs) {
        if (e.numero == numero) {
            return e.texte;
        }
    }
    return std::strerror(numero);
}
