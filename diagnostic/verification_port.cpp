// The module's UART. Nothing here opens it: opening a tty runs its driver's start-up and raises
// DTR and RTS, closing it drops them again under HUPCL, and an advisory lock (flock) would only
// be seen by programs that take one. Who holds it, and whether the kernel's console or the
// Bluetooth has it, are all readable from /proc, /sys and the boot files instead; whether it is
// in exclusive mode, from a copy of a holder's own descriptor.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "board/linux/racine.h"
#include "diagnostic/messages.h"
#include "diagnostic/peripheriques.h"
#include "diagnostic/systeme.h"
#include "diagnostic/verifications.h"

namespace {

// "agetty (pid 612), minicom (pid 1408)"; with their command lines, "minicom (pid 1408 : minicom -D
// /dev/ttyAMA0)", the name alone being cut at 15 bytes and often only "python3".
std::string liste(std::span<const processus> trouves, bool avec_commande = false) {
    std::string texte;
    for (const processus& p : trouves) {
        if (!texte.empty()) {
            texte += message::entre_processus;
        }
        texte += p.nom;
        texte += message::pid;
        texte += std::to_string(p.pid);
        if (avec_commande && !p.commande.empty()) {
            texte += message::pid_commande;
            texte += p.commande;
        }
        texte += message::pid_fin;
    }
    return texte;
}

// Whether the port is in exclusive mode, asked through the first holder that lets us: then every
// open() by a program of ours fails with EBUSY until they all have closed it, even after the
// program that set the mode has gone (a quento-centrale killed by SIGKILL gives nothing back).
bool port_exclusif(const sondes& noyau, std::span<const processus> ouvrants) {
    for (const processus& p : ouvrants) {
        if (const reponse<bool> exclusif = noyau.mode_exclusif(p.pid, p.descripteur); exclusif.valeur) {
            return *exclusif.valeur;
        }
    }
    return false;  // nobody to ask, or no right to: the line names the holders all the same
}

// Whether console=serial0 means this port. With no /dev/serial0 link to tell, it may: the safe
// answer is yes, and the advice (take the word out) is harmless either way.
bool alias_designe_port() {
    const auto cible = cible_lien(chemin_alias_port);
    return !cible || dernier_element(*cible) == nom_port;
}

// The word of `ligne` that makes this port a console ("console=serial0,115200"), if any.
std::optional<std::string> console_sur_port(const std::string& ligne) {
    std::istringstream mots(ligne);
    for (std::string mot; mots >> mot;) {
        if (!mot.starts_with(mot_console)) {
            continue;
        }
        std::string_view nom = std::string_view(mot).substr(mot_console.size());
        nom = nom.substr(0, nom.find(','));
        if (nom.starts_with(prefixe_dev)) {
            nom.remove_prefix(prefixe_dev.size());
        }
        if (nom == nom_port || (nom == nom_alias_port && alias_designe_port())) {
            return mot;
        }
    }
    return std::nullopt;
}

verification verifier_console() {
    const auto courante = console_sur_port(lire_fichier(ligne_noyau_courante).value_or(""));
    std::optional<std::string> suivante;
    std::string_view fichier_suivant;
    for (const std::string_view fichier : lignes_noyau_demarrage) {
        if (const auto contenu = lire_fichier(fichier)) {
            suivante = console_sur_port(*contenu);
            fichier_suivant = fichier;
            break;
        }
    }
    std::string constat;
    if (suivante) {
        constat = std::string(courante ? message::console : message::console_au_demarrage) + *suivante +
                  std::string(message::dans) + std::string(fichier_suivant) +
                  std::string(courante ? message::console_fin : message::console_au_demarrage_fin);
    } else if (courante) {
        constat = std::string(message::console_jusqu_au_demarrage) + *courante +
                  std::string(message::dans) + std::string(ligne_noyau_courante) +
                  std::string(message::console_jusqu_au_demarrage_fin);
    } else {
        return reussie(chemin_port, message::pas_console);
    }
    return echouee(chemin_port, constat);
}

}  // namespace

std::vector<verification> verifier_port(const sondes& noyau, bool root) {
    std::vector<verification> faites;
    const std::filesystem::path noeud = chemin_sous_racine(chemin_port);
    struct stat etat {};
    const bool present = ::stat(noeud.c_str(), &etat) == 0;
    const bool utilisable = present && S_ISCHR(etat.st_mode);
    const bool pris_par_serdev = existe(port_serdev) && !existe(classe_port);

    if (!present) {
        faites.push_back(echouee(chemin_port, pris_par_serdev ? message::port_absent_bluetooth
                                                              : message::port_absent));
    } else if (!utilisable) {
        faites.push_back(echouee(chemin_port, message::pas_caracteres));
    } else {
        faites.push_back(reussie(chemin_port, message::present));
    }

    const std::vector<processus> ouvrants =
        utilisable ? processus_ouvrant(etat.st_rdev) : std::vector<processus>{};
    std::vector<processus> attacheurs;
    std::ranges::copy_if(ouvrants, std::back_inserter(attacheurs), [](const processus& p) {
        return std::ranges::find(attacheurs_bluetooth, p.nom) != attacheurs_bluetooth.end();
    });
    if (pris_par_serdev) {
        faites.push_back(echouee(chemin_port, message::bluetooth_serdev));
    } else if (!attacheurs.empty()) {
        faites.push_back(echouee(chemin_port, std::string(message::bluetooth_processus) +
                                                  liste(attacheurs) +
                                                  std::string(message::bluetooth_processus_fin)));
    } else {
        faites.push_back(reussie(chemin_port, message::sans_bluetooth));
    }

    faites.push_back(verifier_console());

    if (!utilisable) {
        faites.push_back(sautee(chemin_port, message::acces_non_verifie));
        faites.push_back(sautee(chemin_port, message::processus_non_verifies));
        return faites;
    }
    if (const int erreur = noyau.acces_lecture_ecriture(noeud); erreur != 0) {
        faites.push_back(echouee(chemin_port, std::string(message::inaccessible) + std::strerror(erreur)));
    } else {
        faites.push_back(reussie(chemin_port, message::accessible));
    }
    if (!ouvrants.empty() && port_exclusif(noyau, ouvrants)) {
        faites.push_back(echouee(chemin_port, std::string(message::exclusif) + std::strerror(EBUSY) +
                                                  std::string(message::exclusif_tant_que) +
                                                  liste(ouvrants, true) +
                                                  std::string(ouvrants.size() == 1 ? message::exclusif_fin_un
                                                                                   : message::exclusif_fin_plusieurs)));
    } else if (!ouvrants.empty()) {
        faites.push_back(echouee(chemin_port, std::string(message::ouvert_par) + liste(ouvrants)));
    } else {
        faites.push_back(reussie(chemin_port, root ? message::libre_root : message::libre_utilisateur));
    }
    return faites;
}
