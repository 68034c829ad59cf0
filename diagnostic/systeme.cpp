#include "diagnostic/systeme.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "board/linux/racine.h"

namespace {

std::optional<long long> nombre(std::string_view texte) {
    long long valeur = 0;
    const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
    if (texte.empty() || erreur != std::errc{} || fin != texte.data() + texte.size()) {
        return std::nullopt;
    }
    return valeur;
}

std::string sans_fin_de_ligne(std::string texte) {
    while (!texte.empty() && (texte.back() == '\n' || texte.back() == '\r')) {
        texte.pop_back();
    }
    return texte;
}

// /proc/PID/cmdline: the arguments, each ended by a zero byte; empty for a kernel thread.
std::string ligne_de_commande(const std::filesystem::path& chemin) {
    std::ifstream fichier(chemin, std::ios::binary);
    std::string texte(std::istreambuf_iterator<char>(fichier), {});
    while (!texte.empty() && texte.back() == '\0') {
        texte.pop_back();
    }
    std::ranges::replace(texte, '\0', ' ');
    return texte;
}

}  // namespace

std::optional<std::string> lire_fichier(std::string_view chemin) {
    std::ifstream fichier(chemin_sous_racine(chemin), std::ios::binary);
    if (!fichier) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>());
}

std::optional<std::string> cible_lien(std::string_view chemin) {
    std::error_code erreur;
    const std::filesystem::path cible = std::filesystem::read_symlink(chemin_sous_racine(chemin), erreur);
    if (erreur) {
        return std::nullopt;
    }
    return cible.string();
}

std::string dernier_element(std::string_view chemin) {
    while (chemin.size() > 1 && chemin.ends_with('/')) {
        chemin.remove_suffix(1);
    }
    const auto barre = chemin.rfind('/');
    return std::string(barre == std::string_view::npos ? chemin : chemin.substr(barre + 1));
}

bool existe(std::string_view chemin) {
    struct stat etat {};
    return ::lstat(chemin_sous_racine(chemin).c_str(), &etat) == 0;
}

// stat() on /proc/PID/fd/N follows the kernel's link to the open file itself, whatever name it
// was opened by (/dev/serial0, a copy of the node elsewhere): the device number decides. Another
// user's descriptors can only be looked at by root (or with ptrace rights over the process).
std::vector<processus> processus_ouvrant(dev_t numero) {
    std::vector<processus> trouves;
    const std::filesystem::path proc = chemin_sous_racine("/proc");
    std::error_code erreur;
    std::filesystem::directory_iterator entree(proc, erreur);
    for (; !erreur && entree != std::filesystem::directory_iterator(); entree.increment(erreur)) {
        const auto pid = nombre(entree->path().filename().native());
        // Itself left out: run from a console on the port, its own standard streams are the port.
        if (!pid || *pid == ::getpid()) {
            continue;
        }
        std::error_code erreur_fd;
        std::filesystem::directory_iterator fd(entree->path() / "fd", erreur_fd);
        std::optional<long long> premier;
        for (; !erreur_fd && fd != std::filesystem::directory_iterator(); fd.increment(erreur_fd)) {
            struct stat etat {};
            const auto numero_fd = nombre(fd->path().filename().native());
            if (numero_fd && ::stat(fd->path().c_str(), &etat) == 0 && S_ISCHR(etat.st_mode) &&
                etat.st_rdev == numero && (!premier || *numero_fd < *premier)) {
                premier = numero_fd;
            }
        }
        if (premier) {
            std::ifstream comm(entree->path() / "comm");
            std::string nom;
            std::getline(comm, nom);
            trouves.push_back({static_cast<int>(*pid), nom.empty() ? "?" : nom,
                               ligne_de_commande(entree->path() / "cmdline"), static_cast<int>(*premier)});
        }
    }
    std::ranges::sort(trouves, {}, &processus::pid);
    return trouves;
}

// /etc/group lines: name:password:GID:members. Read as a file, not through getgrgid(): the
// programs are linked statically, and a static glibc's NSS loads at run time the libnss modules
// of the glibc it was built with, which the board's system may not have. A file under the back
// end's root is also one the tests prepare. The name only goes into the advice: the check
// itself compares the numbers the kernel gives.
std::string nom_groupe(gid_t gid) {
    std::istringstream lignes(lire_fichier("/etc/group").value_or(""));
    for (std::string ligne; std::getline(lignes, ligne);) {
        std::istringstream champs(sans_fin_de_ligne(ligne));
        std::string nom, mot_de_passe, numero;
        if (std::getline(champs, nom, ':') && std::getline(champs, mot_de_passe, ':') &&
            std::getline(champs, numero, ':') && nombre(numero) == static_cast<long long>(gid)) {
            return nom;
        }
    }
    return std::to_string(gid);
}
