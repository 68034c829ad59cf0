#include "emulation/module_emule.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "board/simulee/journal.h"
#include "emulation/cablage_module.h"
#include "emulation/temps_liaison.h"

namespace {

std::string minuscules(std::string_view texte) {
    std::string resultat(texte);
    for (auto& c : resultat) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return resultat;
}

std::string majuscules(std::string_view texte) {
    std::string resultat(texte);
    for (auto& c : resultat) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return resultat;
}

bool hexadecimal(std::string_view texte, std::size_t chiffres) {
    return texte.size() == chiffres && std::all_of(texte.begin(), texte.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

std::optional<std::uint32_t> masque(std::string_view texte) {
    if (!hexadecimal(texte, chiffres_masque)) {
        return std::nullopt;
    }
    std::uint32_t valeur = 0;
    std::from_chars(texte.data(), texte.data() + texte.size(), valeur, 16);
    return valeur;
}

// The RSSI as a scan line gives it: a minus sign and two hexadecimal digits.
std::string rssi(int signal_dbm) {
    char texte[8];
    std::snprintf(texte, sizeof texte, "-%02X", static_cast<unsigned>(std::abs(signal_dbm)) & 0xFFu);
    return texte;
}

}  // namespace

const module_emule::entree_commande module_emule::commandes[] = {
    {commande_module::vitesse, &module_emule::regler_vitesse},
    {commande_module::usine, &module_emule::regler_usine},
    {commande_module::services, &module_emule::regler_services},
    {commande_module::fonctions, &module_emule::regler_fonctions},
    {commande_module::redemarrage, &module_emule::ordre_redemarrage},
    {commande_module::scan, &module_emule::debut_scan},
    {commande_module::fin_scan, &module_emule::fin_scan},
    {commande_module::connexion, &module_emule::connexion},
    {commande_module::fin_liaison, &module_emule::fin_liaison},
    {commande_module::informations, &module_emule::informations},
};

module_emule::module_emule(carte_simulee& carte, radio_emulee& radio, std::string adresse, int signal_dbm)
    : carte_(carte), radio_(radio), adresse_(majuscules(adresse)), signal_(signal_dbm) {
    carte_.brancher_module(this);
    radio_.ajouter(*this);
}

module_emule::~module_emule() { carte_.brancher_module(nullptr); }

bool module_emule::central() const { return (actifs_.fonctions & fonction_module::central) != 0; }
bool module_emule::mldp() const { return (actifs_.fonctions & fonction_module::mldp) != 0; }

std::string_view nom(etat_module etat) {
    switch (etat) {
        case etat_module::endormi: return "endormi";
        case etat_module::redemarrage: return "redemarrage";
        case etat_module::commande: return "commande";
        case etat_module::lie: return "lie";
        case etat_module::donnees: return "donnees";
    }
    return "?";
}

etat_module module_emule::etat() const {
    if (!eveille_) {
        return etat_module::endormi;
    }
    if (redemarrage_) {
        return etat_module::redemarrage;
    }
    if (canal_) {
        return etat_module::donnees;
    }
    return radio_.lie(*this) ? etat_module::lie : etat_module::commande;
}

void module_emule::signaler(activite_module::genre quoi, std::string_view texte) const {
    if (observateur_) {
        observateur_(activite_module{.quoi = quoi, .texte = texte});
    }
}

// Called after whatever may change the state: the views see each change once.
void module_emule::suivre_etat() {
    const etat_module maintenant = etat();
    if (maintenant == etat_signale_) {
        return;
    }
    etat_signale_ = maintenant;
    if (observateur_) {
        observateur_(activite_module{.quoi = activite_module::genre::etat, .etat = maintenant});
    }
}

int module_emule::bauds_module() const { return vitesses_module[static_cast<std::size_t>(actifs_.vitesse)]; }

instant module_emule::duree_octet_module() const { return duree_octet(bauds_module()); }

// --- The UART, both ways ---

void module_emule::recu(std::string_view octets) {
    // The bytes come in one after the other; a command is heard once its "\r" is in, and data
    // goes on once the whole write is in.
    const instant d = duree_octet_module();
    instant t = vers_module_.occuper(carte_.maintenant(), octets.size(), d);
    std::size_t debut = 0;
    for (std::size_t i = 0; i < octets.size(); ++i) {
        t += d;
        if (octets[i] == commande_module::fin || i + 1 == octets.size()) {
            // The line delivers in order: each piece's event takes the oldest piece on the way.
            en_route_vers_module_.emplace_back(octets.substr(debut, i + 1 - debut));
            carte_.horloge().planifier(t, [this] {
                const std::string morceau = std::move(en_route_vers_module_.front());
                en_route_vers_module_.pop_front();
                arrivee(morceau);
            });
            debut = i + 1;
        }
    }
}

void module_emule::emettre(std::string_view texte) {
    if (cts_flottant_ && (actifs_.fonctions & fonction_module::controle_flux) != 0) {
        // Flow control on, CTS never asserted: the UART holds every byte. Flow control goes off
        // only at a reboot, which empties the UART: the bytes are as good as lost.
        signaler(activite_module::genre::retenu, texte);
        return;
    }
    const instant d = duree_octet_module();
    instant t = vers_carte_.occuper(carte_.maintenant(), texte.size(), d);
    if (observateur_) {
        observateur_(activite_module{
            .quoi = activite_module::genre::emet, .texte = texte, .debut = t, .duree_octet = d, .bauds = bauds_module()});
    }
    // Each byte reaches the board once its stop bit is through. The line sends one text after
    // the other, so the series' bytes are always those of the oldest text on the way.
    const auto nombre = static_cast<std::uint32_t>(texte.size());
    if (nombre == 0) {
        return;
    }
    en_route_vers_carte_.push_back({std::string(texte), t + d, d});
    carte_.horloge().planifier_serie(t + d, d, nombre, [this, nombre](std::uint32_t k) {
        const texte_en_route& envoi = en_route_vers_carte_.front();
        // The bytes the board's program cannot look at before they are all in go together.
        const instant horizon = carte_.horizon_livraison();
        std::uint32_t fin = k + 1;
        while (fin < nombre && envoi.premier + static_cast<instant>(fin) * envoi.duree_octet <= horizon) {
            ++fin;
        }
        carte_.livrer(std::string_view(envoi.octets).substr(k, fin - k));
        if (fin == nombre) {
            en_route_vers_carte_.pop_front();
        }
        return fin;
    });
}

void module_emule::emettre_ligne(std::string_view texte) {
    std::string ligne(texte);
    ligne += texte_module::fin_ligne;
    emettre(ligne);
}

void module_emule::arrivee(std::string_view octets) {
    if (!disponible()) {
        signaler(activite_module::genre::perdu, octets);  // asleep or rebooting
        return;
    }
    if (canal_) {
        signaler(activite_module::genre::relaie, octets);
        radio_.transmettre(*this, std::string(octets));
        return;
    }
    for (const char c : octets) {
        if (c == commande_module::fin) {
            const std::string commande = std::exchange(commande_, {});
            interpreter(commande);
        } else if (c != commande_module::ignore) {
            commande_ += c;
        }
    }
}

// --- Commands ---

void module_emule::interpreter(const std::string& commande) {
    if (commande.empty()) {
        return;
    }
    const auto virgule = commande.find(commande_module::separateur);
    const std::string mot = minuscules(std::string_view(commande).substr(0, virgule));
    const std::string_view argument =
        virgule == std::string::npos ? std::string_view() : std::string_view(commande).substr(virgule + 1);
    for (const auto& entree : commandes) {
        if (entree.mot == mot) {
            (this->*entree.traiter)(argument);
            return;
        }
    }
    repondre(false);
}

void module_emule::repondre(bool accepte) {
    emettre_ligne(accepte ? texte_module::accepte : texte_module::refuse);
}

void module_emule::regler_vitesse(std::string_view argument) {
    const bool valide = argument.size() == 1 && argument[0] >= '0' &&
                        argument[0] < static_cast<char>('0' + vitesses_module.size());
    if (valide) {
        prevus_.vitesse = argument[0] - '0';
    }
    repondre(valide);
}

void module_emule::regler_usine(std::string_view argument) {
    const bool valide = argument == "1";
    if (valide) {
        prevus_ = reglages{};
    }
    repondre(valide);
}

void module_emule::regler_services(std::string_view argument) {
    const auto valeur = masque(argument);
    if (valeur) {
        prevus_.services = *valeur;
    }
    repondre(valeur.has_value());
}

void module_emule::regler_fonctions(std::string_view argument) {
    const auto valeur = masque(argument);
    if (valeur) {
        prevus_.fonctions = *valeur;
    }
    repondre(valeur.has_value());
}

void module_emule::ordre_redemarrage(std::string_view argument) {
    if (argument != "1") {
        repondre(false);
        return;
    }
    redemarrer();
}

// No parameters, or the interval and the window the guide allows. The emulated scanner listens
// the whole time it scans, whatever window it is given.
bool module_emule::parametres_scan_valides(std::string_view argument) {
    if (argument.empty()) {
        return true;
    }
    const auto virgule = argument.find(commande_module::separateur);
    if (virgule == std::string_view::npos) {
        return false;
    }
    const std::string_view intervalle = argument.substr(0, virgule);
    const std::string_view fenetre = argument.substr(virgule + 1);
    if (!hexadecimal(intervalle, scan_module::chiffres_parametre) ||
        !hexadecimal(fenetre, scan_module::chiffres_parametre)) {
        return false;
    }
    unsigned i = 0;
    unsigned f = 0;
    std::from_chars(intervalle.data(), intervalle.data() + intervalle.size(), i, 16);
    std::from_chars(fenetre.data(), fenetre.data() + fenetre.size(), f, 16);
    return i >= scan_module::parametre_min && i <= scan_module::parametre_max && f >= scan_module::parametre_min &&
           f <= i;
}

void module_emule::debut_scan(std::string_view argument) {
    const bool valide = parametres_scan_valides(argument) && central();
    repondre(valide);
    if (valide) {
        ecoute_ = true;
        signaler(activite_module::genre::ecoute, "debut");
        radio_.scanner(*this, true);
    }
}

void module_emule::fin_scan(std::string_view /*argument*/) {
    repondre(true);
    radio_.scanner(*this, false);
    arreter_ecoute();
}

void module_emule::arreter_ecoute() {
    if (ecoute_) {
        ecoute_ = false;
        signaler(activite_module::genre::ecoute, "fin");
    }
}

void module_emule::connexion(std::string_view argument) {
    // "0," or "1," (public or random address type), then the 12 digits.
    const bool valide = central() && argument.size() == 2 + chiffres_adresse &&
                        (argument[0] == '0' || argument[0] == '1') &&
                        argument[1] == commande_module::separateur &&
                        hexadecimal(argument.substr(2), chiffres_adresse);
    repondre(valide);
    if (valide) {
        radio_.connecter(*this, argument[0] == '1', majuscules(argument.substr(2)));
    }
}

void module_emule::fin_liaison(std::string_view /*argument*/) {
    const bool lie = radio_.lie(*this);
    repondre(lie);
    if (lie) {
        radio_.couper(*this, true);
    }
}

void module_emule::informations(std::string_view /*argument*/) {
    char services[chiffres_masque + 1];
    std::snprintf(services, sizeof services, "%08X", static_cast<unsigned>(actifs_.services));
    const std::string lignes[] = {
        std::string(texte_module::cle_adresse) + adresse_,
        std::string(texte_module::cle_nom) + std::string(texte_module::prefixe_nom) +
            adresse_.substr(adresse_.size() - std::min(adresse_.size(), texte_module::chiffres_nom)),
        std::string(texte_module::cle_role) +
            std::string(central() ? texte_module::role_central : texte_module::role_peripherique),
        std::string(texte_module::cle_connecte) +
            (pair_connecte_.empty() ? std::string(texte_module::aucun) : pair_connecte_),
        std::string(texte_module::cle_lie) + std::string(texte_module::aucun),  // it never bonds here
        std::string(texte_module::cle_services) + services,
    };
    for (const std::string& ligne : lignes) {
        emettre_ligne(ligne);
    }
}

// --- States ---

void module_emule::redemarrer() {
    emettre_ligne(texte_module::redemarrage);
    redemarrage_ = true;
    const auto epoque = ++epoque_;
    commande_.clear();
    radio_.scanner(*this, false);
    arreter_ecoute();
    radio_.annoncer(*this, false);
    radio_.couper(*this, false);
    carte_.horloge().planifier(carte_.maintenant() + duree_redemarrage_, [this, epoque] {
        if (epoque != epoque_) {
            return;  // fell asleep meanwhile
        }
        redemarrage_ = false;
        actifs_ = prevus_;
        pret();
        suivre_etat();
    });
    suivre_etat();
}

void module_emule::pret() {
    emettre_ligne(texte_module::mode_commande);
    annoncer_si_peripherique();
}

bool module_emule::alimente() const { return eveille_ || reveil_materiel_emule_; }

void module_emule::annoncer_si_peripherique() {
    if (alimente() && !redemarrage_ && !central() && (actifs_.fonctions & fonction_module::annonce_auto) != 0 &&
        !radio_.lie(*this)) {
        radio_.annoncer(*this, true);
    }
}

void module_emule::endormir() {
    emettre_ligne(texte_module::sommeil);
    eveille_ = false;
    redemarrage_ = false;
    ++epoque_;
    commande_.clear();
    radio_.scanner(*this, false);
    arreter_ecoute();
    radio_.annoncer(*this, false);
    radio_.couper(*this, false);
    suivre_etat();
}

// The manual's way: the wake line's fall prints "END" and puts the module to sleep only when the
// hardware wake line is low too; asleep, its radio goes on (its link, its advertising). Its rise
// wakes it, or brings it back to command mode, with "CMD".
void module_emule::reveil_logiciel(int niveau) {
    const int avant = std::exchange(niveau_reveil_, niveau);
    if (niveau != 0 && avant == 0) {
        if (!eveille_) {
            eveille_ = true;
            pret();
        } else if (hors_commande_) {
            hors_commande_ = false;
            emettre_ligne(texte_module::mode_commande);
        }
    } else if (niveau == 0 && avant != 0 && eveille_) {
        emettre_ligne(texte_module::sommeil);
        hors_commande_ = true;
        if (niveau_reveil_materiel_ == 0) {
            dormir();
        }
    }
}

void module_emule::reveil_materiel(int niveau) {
    niveau_reveil_materiel_ = niveau;
    if (niveau == 0 && eveille_ && hors_commande_) {
        dormir();  // both lines low now
    }
}

void module_emule::dormir() {
    eveille_ = false;
    hors_commande_ = false;
    redemarrage_ = false;
    ++epoque_;
    commande_.clear();
    radio_.scanner(*this, false);
    arreter_ecoute();
    suivre_etat();
}

void module_emule::ligne(int broche, int niveau) {
    switch (broche) {
        case broche_module::reveil:
            if (reveil_materiel_emule_) {
                reveil_logiciel(niveau);
            } else if (niveau != 0 && !eveille_) {
                eveille_ = true;
                pret();
            } else if (niveau == 0 && eveille_) {
                endormir();
            }
            break;
        case broche_module::mode_donnees:
            ligne_donnees_ = niveau;
            radio_.ligne_donnees_changee(*this);
            break;
        case broche_module::reveil_materiel:
            if (reveil_materiel_emule_) {
                reveil_materiel(niveau);
            }
            break;  // otherwise the wake line alone rules
        default:
            break;
    }
    suivre_etat();
}

// --- From the radio ---

// How the views name the other end: its address, or what kind of neighbour it is.
std::string module_emule::nom_pair(const abonne_radio& pair) {
    if (pair.genre().empty()) {
        return pair.adresse();
    }
    return "voisin " + pair.adresse() + " (" + std::string(pair.genre()) + ")";
}

void module_emule::pair_entendu(const abonne_radio& pair) {
    signaler(activite_module::genre::entendu, nom_pair(pair));
    std::string ligne = pair.adresse();
    ligne += scan_module::separateur;
    ligne += pair.adresse_aleatoire() ? scan_module::type_aleatoire : scan_module::type_publique;
    ligne += scan_module::separateur;
    if (!pair.nom_annonce().empty() || !pair.services_annonces().empty()) {
        ligne.append(pair.nom_annonce()).append(1, scan_module::separateur);
        ligne.append(pair.services_annonces()).append(1, scan_module::separateur);
    }
    ligne += rssi(pair.signal());
    emettre_ligne(ligne);
}

void module_emule::lie(const abonne_radio& pair) {
    pair_connecte_ = pair.adresse() + (pair.adresse_aleatoire() ? ",1" : ",0");
    signaler(activite_module::genre::radio,
             (pair.genre().empty() ? "liaison avec " : "liaison avec le ") + nom_pair(pair));
    if (eveille_) {
        emettre_ligne(texte_module::connecte);  // asleep it links all the same, and says nothing
    }
    suivre_etat();
}

void module_emule::delie(bool annoncer_fin) {
    pair_connecte_.clear();
    signaler(activite_module::genre::radio, "fin de liaison");
    if (annoncer_fin && eveille_) {
        emettre_ligne(texte_module::fin_liaison);
    }
    annoncer_si_peripherique();
    suivre_etat();
}

void module_emule::canal_ouvert() {
    signaler(activite_module::genre::radio, "canal MLDP ouvert");
    canal_ = true;
    commande_.clear();
    // With its own line high the module was asked for the channel: the peer's data follows its
    // status at once. The other end announces the channel on a line of its own.
    if (eveille_ && ligne_donnees_haute()) {
        emettre(texte_module::mode_donnees);
    } else if (eveille_) {
        emettre_ligne(texte_module::mode_donnees);
    }  // asleep, nothing goes on its UART
    suivre_etat();
}

void module_emule::canal_ferme() {
    signaler(activite_module::genre::radio, "canal MLDP ferme");
    canal_ = false;
    suivre_etat();
}

void module_emule::donnees(std::string_view octets) {
    signaler(activite_module::genre::recu_radio, octets);
    if (eveille_) {
        emettre(octets);
    }
}
