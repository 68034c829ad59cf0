#include "central/lecture_pair.h"

#include "board/board.h"
#include "central/ligne_resultat.h"
#include "node/link/attente_bornee.h"
#include "node/link/balayage.h"
#include "node/link/canal_module.h"
#include "node/link/commandes_module.h"

namespace {

constexpr std::size_t taille_charge_recue = 6;  // as the run without peers reads it
constexpr std::size_t taille_date_envoyee = 24;  // a ctime text without its "\n", as the peer reads it

// After the end marker the peer reads 24 bytes and sets its clock chip from them: the run's
// date, so that the peer's clock is set and its data mode ends at once, not after 24 read
// time-outs. Then the link is ended from this side.
void finir_liaison(int serie, const std::string& date) {
    delay(pause_ms::avant_marqueur);
    envoyer(serie, marqueur_fin);
    envoyer(serie, date.substr(0, taille_date_envoyee));
    delay(pause_ms::fin_canal_pair);
    envoyer(serie, commande::fin_liaison);
    attendre_au_plus(serie, statut::fin_liaison, delai_ms::fin_liaison);
}

}  // namespace

lecture_pair lire_pair(int serie, const pair_configure& pair, const std::string& date, unsigned fenetre_ms) {
    lecture_pair lecture;
    const unsigned debut = millis();
    for (unsigned tentative = 0; tentative < tentatives_par_pair && millis() - debut < duree_max_pair_ms;
         ++tentative) {
        const std::optional<annonce_entendue> annonce =
            balayer(serie, fenetre_ms, [&](const annonce_entendue& a) { return a.adresse == pair.adresse; });
        if (!annonce) {
            continue;
        }
        connecter(serie, *annonce);
        if (!attendre_au_plus(serie, statut::mode_donnees, delai_ms::canal_donnees)) {
            lecture.issue = issue_pair::sans_donnees;
            envoyer(serie, commande::fin_liaison);
            attendre_au_plus(serie, statut::fin_liaison, delai_ms::fin_liaison);
            continue;
        }
        const std::string recu = jusqu_au_zero(lire_octets(serie, taille_charge_recue));
        finir_liaison(serie, date);
        lecture.issue = issue_pair::lu;
        lecture.ligne = ligne_resultat(charge_affichee(recu), annonce->signal, annonce->adresse);
        return lecture;
    }
    return lecture;
}

std::string message_pair_manque(const pair_configure& pair, issue_pair issue) {
    std::string qui = "Pair " + pair.adresse;
    if (!pair.nom.empty()) {
        qui += " (" + pair.nom + ")";
    }
    if (issue == issue_pair::sans_donnees) {
        return qui + " : connecté, mais aucune donnée reçue";
    }
    return qui + " : non entendu";
}
