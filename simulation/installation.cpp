#include "simulation/installation.h"

#include <algorithm>
#include <cerrno>

#include "board/simulee/console_routee.h"
#include "central/boucle_pairs.h"
#include "central/boucle_tentatives.h"
#include "node/devices/adresses_i2c.h"
#include "scenario/reglages_air.h"
#include "simulation/synchronisation_centrale.h"

namespace {
constexpr const char* nom_central = "centrale";
}  // namespace

int bilan_installation::statut_processus() const {
    switch (fin) {
        case issue::terminee:
            if (statut_central == statut_lecture_partielle) {
                return statut_simulation::lecture_partielle;
            }
            return statut_central.value_or(statut_simulation::duree_atteinte);
        case issue::tentatives_epuisees:
            return statut_simulation::tentatives_epuisees;
        case issue::duree_atteinte:
            break;
    }
    return statut_simulation::duree_atteinte;
}

installation::installation(const scenario& s) : scenario_(s) {
    regler_radio(radio_, s);
    carte_centrale_ = std::make_unique<carte_simulee>(ordo_, nom_central);
    horloge_centrale_ = std::make_shared<horloge_en_marche>(ordo_);
    carte_centrale_->brancher_i2c(adresse_i2c::horloge, horloge_centrale_);
    carte_centrale_->brancher_i2c(adresse_i2c::capteur, std::make_shared<capteur_emule>(temperature_centrale));
    if (s.module_central) {
        module_central_ = std::make_unique<module_emule>(*carte_centrale_, radio_, adresse_centrale, signal_central);
        regler_module(*module_central_, s, role_module::central);
    }
    switch (s.panne) {
        case panne_centrale::aucune: break;
        case panne_centrale::horloge: carte_centrale_->echec_ouverture_i2c(adresse_i2c::horloge, ENOENT); break;
        case panne_centrale::capteur: carte_centrale_->echec_ouverture_i2c(adresse_i2c::capteur, ENOENT); break;
        case panne_centrale::wiringpi: carte_centrale_->echec_wiringpi(EACCES); break;
        case panne_centrale::port: carte_centrale_->echec_port_serie(ENOENT); break;
    }
    carte_centrale_->conserver_journal(s.conserver);
    console_centrale_.conserver(s.conserver);

    const std::size_t peripheriques = s.pair_present ? s.peripheriques : 0;
    for (std::size_t i = 0; i < peripheriques; ++i) {
        pairs_.push_back(std::make_unique<poste_pair>(ordo_, radio_, s, i));
    }
    for (std::size_t i = 0; i < std::max<std::size_t>(peripheriques, 1); ++i) {
        consoles_pairs_.push_back(std::make_unique<console_carte>());
        consoles_pairs_.back()->conserver(s.conserver);
    }
    if (s.voisins > 0) {
        voisins_ = std::make_unique<voisinage>(radio_, s.voisins);
    }
}

installation::~installation() = default;

void installation::suivre_postes(source_evenements& source) {
    source.suivre_poste(nom_central, carte_centrale_.get(), &console_centrale_, module_central_.get());
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        source.suivre_poste(pairs_[i]->nom_poste(), &pairs_[i]->carte(), consoles_pairs_[i].get(), &pairs_[i]->module());
    }
}

void installation::ajouter_vue(std::unique_ptr<vue_installation> vue) { vues_.ajouter(std::move(vue)); }

void installation::tracer(std::ostream& sortie) { vues_.tracer(sortie); }

void installation::capturer(std::ostream& sortie) { vues_.capturer(sortie); }

void installation::dessiner(std::ostream& sortie, std::string titre) {
    vues_.dessiner(sortie, std::move(titre), nom_central, poste_pair::nom);
}

void installation::renvoyer_console_centrale(std::streambuf* sortie, std::streambuf* erreur) {
    console_centrale_.renvoyer_vers(sortie, erreur);
}

void installation::programme_central() {
    const carte_selectionnee carte(*carte_centrale_);
    const console_selectionnee console(console_centrale_);
    if (scenario_.echange == echange_installation::synchronisation) {
        bilan_.statut_central = synchronisation_centrale();
    } else if (scenario_.configuration && !scenario_.configuration->pairs.empty()) {
        // quento-centrale --config: the listed peers, one after the other.
        bilan_.statut_central = boucle_pairs(*scenario_.configuration, scenario_.limite_tentatives);
        tentatives_epuisees_ = !bilan_.statut_central.has_value();
    } else {
        bilan_.statut_central = boucle_tentatives(scenario_.limite_tentatives);
        tentatives_epuisees_ = !bilan_.statut_central.has_value();
    }
    bilan_.fin_centrale = ordo_.maintenant();
    ordo_.borner(ordo_.maintenant() + delai_fin_pair);
}

void installation::programme_pair(std::size_t numero) {
    const int statut = pairs_[numero]->executer(*consoles_pairs_[numero]);
    if (numero == 0) {
        bilan_.statut_peripherique = statut;
    }
    if (++pairs_termines_ == pairs_.size()) {
        bilan_.fin_peripherique = ordo_.maintenant();
    }
}

bilan_installation installation::executer() {
    const console_routee routage;
    ordo_.borner(scenario_.duree_max);
    ordo_.ajouter_programme(0, [this] { programme_central(); });
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        ordo_.ajouter_programme(scenario_.retard_pair, [this, i] { programme_pair(i); });
    }
    ordo_.executer();

    if (bilan_.fin_centrale) {
        bilan_.fin = tentatives_epuisees_ ? bilan_installation::issue::tentatives_epuisees
                                          : bilan_installation::issue::terminee;
    } else {
        bilan_.fin = bilan_installation::issue::duree_atteinte;
    }
    bilan_.duree = ordo_.maintenant();
    bilan_.programmes_abandonnes = ordo_.programmes_abandonnes();
    if (auto* source = vues_.source()) {
        source->vider_consoles();
        const char* pourquoi = bilan_.fin == bilan_installation::issue::terminee ? "programme central terminé"
                               : bilan_.fin == bilan_installation::issue::tentatives_epuisees
                                   ? "tentatives épuisées"
                                   : "durée virtuelle atteinte";
        source->noter(bilan_.duree, "simulation", "fin", pourquoi);
        if (bilan_.programmes_abandonnes > 0) {
            source->noter(bilan_.duree, "simulation", "abandon",
                          std::to_string(bilan_.programmes_abandonnes) + " programme(s) encore bloqué(s)");
        }
        source->terminer(bilan_.duree);
    }
    return bilan_;
}
