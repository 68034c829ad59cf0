// Scanning and connecting (central), waiting for the link and stopping the module (peripheral).
#include <iostream>
#include <string>

#include "board/board.h"
#include "node/link/attente_string.h"
#include "node/link/canal_module.h"
#include "node/link/broches_module.h"
#include "node/link/commandes_module.h"
#include "node/quento.h"

namespace {

// The first 23 bytes the module sends after "f" and "x": its "AOK" answers, then the scan line
// ADDRESS ",0," RSSI of the first peer it found.
constexpr std::size_t taille_reponse_scan = 23;
constexpr std::size_t debut_adresse = 5;  // bytes 5..16: the peer's 12 hexadecimal digits
constexpr std::size_t taille_adresse = 12;
constexpr std::size_t debut_signal = 20;  // bytes 20..22: the sign and two digits of the RSSI
constexpr std::size_t taille_signal = 3;

constexpr char octet_delai_depasse = static_cast<char>(0xFF);

}  // namespace

std::string Quento::connexion_centrale(int serie) {
    serialFlush(serie);
    delay(pause_ms::commande);
    envoyer(serie, commande::debut_scan);
    delay(pause_ms::commande);
    envoyer(serie, commande::fin_scan);
    delay(pause_ms::commande);

    const std::string reponse = lire_octets(serie, taille_reponse_scan);
    const std::string adresse = reponse.substr(debut_adresse, taille_adresse);
    // A time-out inside the address means no peer answered the scan.
    const char drapeau = adresse.find(octet_delai_depasse) != std::string::npos ? '1' : '0';

    std::string connexion(commande::connexion);
    connexion += adresse;
    connexion += commande::fin_commande;
    envoyer(serie, connexion);

    // Report: address (0..11), time-out flag (12), RSSI bytes (13..15), cut at a zero byte.
    return jusqu_au_zero(adresse + drapeau + reponse.substr(debut_signal, taille_signal));
}

int Quento::connexion_p(int serie) {
    serialFlush(serie);
    delay(pause_ms::avant_attente_liaison);
    std::cout << "attente de la connexion au module centrale" << std::endl;
    attendre_jusqu_a_voir(serie, std::string(statut::connecte));
    std::cout << "Connecté au module centrale" << std::endl;
    return 1;
}

void Quento::deconnexion_p(int serie) {
    // A low pulse on the wake line puts the module to sleep and back.
    delay(pause_ms::impulsion_reveil);
    digitalWrite(broche::reveil, niveau_bas);
    delay(pause_ms::impulsion_reveil);
    digitalWrite(broche::reveil, niveau_haut);
    delay(pause_ms::impulsion_reveil);
    envoyer(serie, commande::fin_liaison);
    std::cout << "Arret du module" << std::endl;
    serialFlush(serie);
    std::cout << "Terminer" << std::endl;
}
