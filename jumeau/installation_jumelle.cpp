#include "jumeau/installation_jumelle.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "board/board.h"
#include "board/simulee/journal.h"
#include "emulation/module_central.h"
#include "node/link/broches_module.h"
#include "node/poste/ouverture_poste.h"
#include "scenario/reglages_air.h"

namespace {
constexpr const char* nom_central = "centrale";
constexpr const char* nom_jumeau = "jumeau";

// The central program's output lines, which the line does not show: made outputs, at the levels
// the program drives them to.
constexpr int lignes_centrales[] = {broche::reveil, broche::reveil_materiel, broche::mode_donnees};

// Once the peer's program has ended, what the modules are still printing (the central's
// "Connection End" after the peer's "k") has this long to reach the line before the run ends.
constexpr instant derniers_octets = millisecondes(100);

// On the wall clock the boards' threads read the clock a moment apart: the capture waits this
// long before it writes what is due.
constexpr instant retenue_capture = secondes(1);

void signaler(int evenement) {
    const std::uint64_t un = 1;
    [[maybe_unused]] const ssize_t ecrit = ::write(evenement, &un, sizeof un);
}
}  // namespace

installation_jumelle::installation_jumelle(const scenario& s, extremite& ligne, descripteur arret)
    : scenario_(s), ligne_(ligne), arret_(std::move(arret)) {
    regler_radio(radio_, s);
    carte_centrale_ = std::make_unique<carte_simulee>(ordo_, nom_central);
    carte_centrale_->conserver_journal(false);  // the line's own reads: nothing to keep or show
    module_central_ = std::make_unique<module_emule>(*carte_centrale_, radio_, adresse_module_central,
                                                     signal_module_central);
    regler_module(*module_central_, s, role_module::central);
    const std::size_t peripheriques = s.pair_present ? s.peripheriques : 0;
    for (std::size_t i = 0; i < peripheriques; ++i) {
        pairs_.push_back(std::make_unique<poste_pair>(ordo_, radio_, s, i));
        pairs_.back()->carte().conserver_journal(false);  // a run may last: the trace sees it all
        consoles_pairs_.push_back(std::make_unique<console_carte>());
        consoles_pairs_.back()->conserver(false);
    }
    if (s.voisins > 0) {
        voisins_ = std::make_unique<voisinage>(radio_, s.voisins);
    }
}

installation_jumelle::~installation_jumelle() { arreter("installation detruite"); }

void installation_jumelle::suivre_postes(source_evenements& source) {
    // The central board's own journal is the line's reads: the bytes come off the line instead.
    source.suivre_poste(nom_central, nullptr, nullptr, module_central_.get());
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        source.suivre_poste(pairs_[i]->nom_poste(), &pairs_[i]->carte(), consoles_pairs_[i].get(), &pairs_[i]->module());
    }
}

void installation_jumelle::tracer(std::ostream& sortie) { vues_.tracer(sortie); }

void installation_jumelle::capturer(std::ostream& sortie) { vues_.capturer(sortie, retenue_capture); }

void installation_jumelle::renvoyer_console_pair(std::streambuf* sortie, std::streambuf* erreur) {
    for (const auto& console : consoles_pairs_) {
        console->renvoyer_vers(sortie, erreur);
    }
}

void installation_jumelle::demarrer(int signal_fin) {
    signal_fin_ = signal_fin;
    routage_.emplace();
    {
        const ordonnanceur_temps_reel::acces monde(ordo_);
        if (auto* source = vues_.source()) {
            source->noter(ordo_.maintenant(), nom_jumeau, "ligne",
                               (ligne_.genre() == extremite::nature::prise ? "prise " : "port ") + ligne_.chemin());
        }
    }
    envoi_ = std::make_unique<envoi_ligne>(
        ligne_, arret_.valeur(), silence_signalee,
        rapport_blocage_ ? rapport_blocage_ : [](bool) {}, [this](extremite::issue issue) { suivre(issue); });
    ordo_.lancer(0, [this] { programme_ligne(); });
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        ordo_.lancer(scenario_.retard_pair, [this, i] { programme_pair(i); });
    }
    lecteur_ = std::thread([this] { lecture_ligne(); });
}

void installation_jumelle::signaler_blocage(envoi_ligne::rapport_blocage rapport) {
    rapport_blocage_ = std::move(rapport);
}

// The central board's side, as its module sees it: the wake lines up, then every byte the module
// prints goes out on the line as it prints it, through the queue: a line that takes nothing
// never holds the world.
void installation_jumelle::programme_ligne() {
    carte_simulee& carte = *carte_centrale_;
    const int port = carte.serial_open(carte_simulee::port_module, extremite::vitesse);
    {
        const carte_selectionnee choisie(carte);
        for (const int broche : lignes_centrales) {
            pinMode(broche, mode_sortie);
        }
        lignes_au_depart();
    }
    for (;;) {
        const int octet = carte.serial_getchar(port);
        if (octet < 0) {
            continue;  // ten quiet seconds
        }
        const char c = static_cast<char>(octet);
        envoi_->envoyer(std::string_view(&c, 1));
    }
}

void installation_jumelle::programme_pair(std::size_t numero) {
    pairs_[numero]->executer(*consoles_pairs_[numero]);  // its devices are all there: it cannot fail to open one
    if (++pairs_termines_ < pairs_.size()) {
        return;  // the others still wait for the central, or talk to it
    }
    ordo_.attendre(ordo_.maintenant() + derniers_octets, [] { return false; });
    terminer(fin::pair_termine);
}

// What the central board sends: to its module, as if its program had written it.
void installation_jumelle::lecture_ligne() {
    for (;;) {
        std::string recus;
        if (!suivre(ligne_.lire(recus, arret_.valeur()))) {
            return;
        }
        const ordonnanceur_temps_reel::acces monde(ordo_);
        if (auto* source = vues_.source()) {
            source->octets_ligne(nom_central, recus, extremite::vitesse);
        }
        module_central_->recu(recus);
    }
}

bool installation_jumelle::suivre(extremite::issue issue) {
    switch (issue) {
        case extremite::issue::faite:
            return true;
        case extremite::issue::arretee:
        case extremite::issue::delai_passe:  // only a write given a time limit, which is the queue's
            break;
        case extremite::issue::fermee:
            terminer(fin::ligne_fermee);
            break;
        case extremite::issue::erreur:
            terminer(fin::ligne_en_erreur, errno);
            break;
    }
    return false;
}

void installation_jumelle::terminer(fin pourquoi, int numero_erreur) {
    const std::lock_guard garde(etat_);
    if (fin_) {
        return;
    }
    fin_ = pourquoi;
    erreur_ligne_ = numero_erreur;
    if (signal_fin_ >= 0) {
        signaler(signal_fin_);
    }
}

std::optional<installation_jumelle::fin> installation_jumelle::fin_atteinte() const {
    const std::lock_guard garde(etat_);
    return fin_;
}

int installation_jumelle::erreur_ligne() const {
    const std::lock_guard garde(etat_);
    return erreur_ligne_;
}

void installation_jumelle::arreter(const std::string& pourquoi) {
    if (arretee_) {
        return;
    }
    arretee_ = true;
    signaler(arret_.valeur());
    if (lecteur_.joinable()) {
        lecteur_.join();
    }
    if (envoi_) {
        envoi_->arreter();
    }
    ordo_.arreter();
    routage_.reset();
    if (auto* source = vues_.source()) {
        source->vider_consoles();
        const instant maintenant = ordo_.maintenant();
        source->noter(maintenant, nom_jumeau, "fin", pourquoi);
        source->terminer(maintenant);
    }
}
