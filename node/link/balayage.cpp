#include "node/link/balayage.h"

#include <string>

#include "board/board.h"
#include "node/link/canal_module.h"
#include "node/link/commandes_module.h"

namespace {
constexpr char retour_chariot = '\r';
constexpr char saut_de_ligne = '\n';
}  // namespace

std::optional<annonce_entendue> balayer(int serie, unsigned fenetre_ms,
                                        const std::function<bool(const annonce_entendue&)>& voulu) {
    serialFlush(serie);
    delay(pause_ms::commande);
    envoyer(serie, commande::debut_scan);
    const unsigned debut = millis();

    std::optional<annonce_entendue> trouvee;
    std::string ligne;
    bool trop_longue = false;  // past the longest line: dropped up to its end
    while (!trouvee && millis() - debut < fenetre_ms) {
        const int octet = serialGetchar(serie);
        if (octet < 0) {
            ligne.clear();
            trop_longue = false;
            continue;
        }
        const char c = static_cast<char>(octet);
        if (c == retour_chariot || c == saut_de_ligne) {
            if (!trop_longue && !ligne.empty()) {
                if (auto annonce = lire_ligne_scan(ligne); annonce && voulu(*annonce)) {
                    trouvee = std::move(annonce);
                }
            }
            ligne.clear();
            trop_longue = false;
        } else if (ligne.size() >= ligne_scan::longueur_max) {
            ligne.clear();
            trop_longue = true;
        } else if (!trop_longue) {
            ligne += c;
        }
    }

    envoyer(serie, commande::fin_scan);
    delay(pause_ms::commande);
    return trouvee;
}

void connecter(int serie, const annonce_entendue& annonce) {
    std::string texte(commande::connexion_typee);
    texte += annonce.aleatoire ? commande::type_aleatoire : commande::type_public;
    texte += commande::separateur;
    texte += annonce.adresse;
    texte += commande::fin_commande;
    envoyer(serie, texte);
}
