#include "peripherique/adresse_module.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "board/board.h"
#include "board/poignee.h"
#include "commun/configuration_centrale.h"
#include "node/link/broches_module.h"
#include "node/link/canal_module.h"
#include "node/link/commandes_module.h"
#include "node/poste/ouverture_poste.h"

namespace {

// "D" prints a few short lines; a line that keeps talking past this is not a module's dump.
constexpr std::size_t octets_lus_max = 1024;
constexpr std::string_view prefixe = "quento-peripherique : ";

// The line that starts "BTA=" followed by 12 hexadecimal digits, as the program writes an
// address; nothing when a read times out first or the dump is longer than a module's.
std::optional<std::string> lire_adresse(int serie) {
    std::string ligne;
    for (std::size_t lus = 0; lus < octets_lus_max; ++lus) {
        const int octet = serialGetchar(serie);
        if (octet < 0) {
            return std::nullopt;
        }
        if (octet != '\n') {
            ligne += static_cast<char>(octet);
            continue;
        }
        if (!ligne.empty() && ligne.back() == '\r') {
            ligne.pop_back();
        }
        if (ligne.starts_with(statut::adresse_propre)) {
            return adresse_normalisee(std::string_view(ligne).substr(statut::adresse_propre.size()));
        }
        ligne.clear();
    }
    return std::nullopt;
}

}  // namespace

int afficher_adresse_module(std::ostream& sortie, std::ostream& erreurs) {
    // The port first: a service that runs holds it (and the module's lines), and says so best.
    const int ouvert = serialOpen(port_module, vitesse_module);
    const int erreur_port = errno;
    const poignee serie(ouvert, serialClose);
    if (!serie.valide()) {
        if (erreur_port == EBUSY) {
            erreurs << prefixe << "le port " << port_module
                    << " est tenu par un autre programme, sans doute le service : "
                       "systemctl stop quento-peripherique.service, puis recommencez\n";
        } else {
            erreurs << prefixe << "impossible d'ouvrir le port " << port_module << " : "
                    << std::strerror(erreur_port) << '\n';
        }
        return statut_adresse_echec;
    }
    wiringPiSetup();  // as a node's start: the second call is the one that is checked
    pinMode(broche::reveil, mode_sortie);
    pinMode(broche::reveil_materiel, mode_sortie);
    pinMode(broche::mode_donnees, mode_sortie);
    if (wiringPiSetup() == echec_wiringpi) {
        const int erreur = errno;
        erreurs << prefixe << "impossible d'ouvrir la puce GPIO : " << std::strerror(erreur) << '\n';
        return statut_adresse_echec;
    }
    // Awake and in command mode; what it says on waking ("CMD") is dropped with the rest.
    lignes_au_depart();
    delay(pause_ms::commande);
    serialFlush(serie.valeur());
    envoyer(serie.valeur(), commande::informations);
    const std::optional<std::string> adresse = lire_adresse(serie.valeur());
    if (!adresse) {
        erreurs << prefixe << "le module n'a pas donné son adresse en réponse à « D » sur "
                << port_module << '\n';
        return statut_adresse_sans_reponse;
    }
    sortie << *adresse << '\n';
    return statut_adresse_ecrite;
}
