#include "board/simulee/ordonnanceur_partage.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "board/simulee/contexte_execution.h"
#include "board/simulee/propre_au_programme.h"

struct ordonnanceur_partage::programme {
    enum class etat { bloque, actif, termine };

    ordonnanceur_partage* ordo;
    std::function<void()> corps;
    etat etat_ = etat::bloque;
    instant echeance;                            // blocked: go on at this instant at the latest
    condition_attente pret;  // blocked: go on as soon as this holds
    std::unique_ptr<contexte_execution> contexte;  // its stack, from the start of the run
};

namespace {
// Abandoned programs, for the life of the process: what their stacks point to stays where it is.
// Never destroyed, so that nothing of theirs is touched even while the process ends.
std::mutex verrou_parking;
auto& parking = *new std::vector<const void*>;
}  // namespace

ordonnanceur_partage::ordonnanceur_partage() = default;

ordonnanceur_partage::~ordonnanceur_partage() = default;

ordonnanceur_partage::programme*& ordonnanceur_partage::programme_du_fil() {
    thread_local programme* courant = nullptr;
    return courant;
}

void ordonnanceur_partage::planifier(instant quand, std::function<void()> action) {
    file_.ajouter(std::max(quand, maintenant_), std::move(action));
}

void ordonnanceur_partage::planifier_serie(instant premier, instant pas, std::uint32_t nombre,
                                           action_serie action) {
    file_.ajouter_serie(std::max(premier, maintenant_), pas, nombre, std::move(action));
}

void ordonnanceur_partage::executer_prochain_evenement() {
    maintenant_ = std::max(maintenant_, file_.prochain());
    file_.executer_prochain();
}

void ordonnanceur_partage::ajouter_programme(instant debut, std::function<void()> corps) {
    auto nouveau = std::make_unique<programme>();
    nouveau->ordo = this;
    nouveau->corps = std::move(corps);
    nouveau->echeance = debut;  // a program that has not started waits for its start, and for nothing else
    programmes_.push_back(std::move(nouveau));
}

void ordonnanceur_partage::borner(instant limite) { limite_ = std::min(limite_, limite); }

// Who goes on next, running due events and moving time on until someone can. Null when the run
// is over: nobody is left, or nothing can happen before the bound.
ordonnanceur_partage::programme* ordonnanceur_partage::choisir() {
    using etat = programme::etat;
    for (;;) {
        // One look at everyone: the first whose condition holds goes on at once; otherwise the
        // first whose deadline has come, once the events of this instant have run.
        bool quelquun_attend = false;
        programme* a_echeance = nullptr;
        instant prochaine_echeance = sans_limite;
        for (const auto& p : programmes_) {
            if (p->etat_ != etat::bloque) {
                continue;
            }
            quelquun_attend = true;
            if (p->pret()) {
                return p.get();
            }
            if (p->echeance <= maintenant_) {
                if (a_echeance == nullptr) {
                    a_echeance = p.get();
                }
            } else {
                prochaine_echeance = std::min(prochaine_echeance, p->echeance);
            }
        }
        if (!quelquun_attend) {
            return nullptr;
        }
        // Events of this instant come before a program whose deadline is this instant, as on
        // the single-program bench.
        if (file_.du_avant(maintenant_)) {
            executer_prochain_evenement();
            continue;
        }
        if (a_echeance != nullptr) {
            return a_echeance;
        }
        const instant prochain = file_.vide() ? prochaine_echeance : std::min(prochaine_echeance, file_.prochain());
        if (prochain == sans_limite || prochain > limite_) {
            if (limite_ != sans_limite) {
                maintenant_ = std::max(maintenant_, limite_);
            }
            return nullptr;
        }
        maintenant_ = prochain;
    }
}

// Hands the baton on. A blocked program then waits until it gets it back, or for good when the
// run is over; a program that has ended just goes.
void ordonnanceur_partage::ceder(programme* moi, bool moi_bloque) {
    programme* suivant = choisir();
    if (suivant == moi) {
        return;  // no one else can go on: no jump
    }
    contexte_execution& vers = suivant != nullptr ? *suivant->contexte : *appelant_;
    if (!moi_bloque) {
        contexte_execution::quitter(*moi->contexte, vers);
    }
    const valeurs_propres miennes = prendre_valeurs_propres();
    contexte_execution::passer(*moi->contexte, vers);
    remettre_valeurs_propres(miennes);
    programme_du_fil() = moi;
}

void ordonnanceur_partage::vie(void* programme_demarre) {
    auto* moi = static_cast<programme*>(programme_demarre);
    remettre_valeurs_propres({});  // a program starts with nothing of its own, as a new thread
    programme_du_fil() = moi;
    moi->etat_ = programme::etat::actif;
    moi->corps();
    moi->corps = nullptr;  // what the body holds goes while this program still has the baton
    moi->etat_ = programme::etat::termine;
    programme_du_fil() = nullptr;
    moi->ordo->ceder(moi, false);
}

void ordonnanceur_partage::attendre(instant echeance, condition_attente pret) {
    programme* moi = programme_du_fil();
    if (moi == nullptr || moi->ordo != this) {
        attendre_seul(echeance, pret);
        return;
    }
    if (pret() || maintenant_ >= echeance) {
        return;
    }
    moi->etat_ = programme::etat::bloque;
    moi->echeance = echeance;
    moi->pret = pret;
    ceder(moi, true);
    moi->pret = {};
    moi->etat_ = programme::etat::actif;
}

void ordonnanceur_partage::attendre_seul(instant echeance, condition_attente pret) {
    while (!pret()) {
        if (!file_.du_avant(echeance)) {
            maintenant_ = std::max(maintenant_, echeance);
            return;
        }
        executer_prochain_evenement();
    }
}

ordonnanceur_partage::fin_execution ordonnanceur_partage::executer() {
    if (execute_) {
        return fin_execution::limite_atteinte;
    }
    execute_ = true;
    appelant_ = std::make_unique<contexte_execution>();
    for (const auto& p : programmes_) {
        p->contexte = std::make_unique<contexte_execution>(&ordonnanceur_partage::vie, p.get());
    }

    if (programme* premier = choisir(); premier != nullptr) {
        programme* const appelant = programme_du_fil();
        const valeurs_propres miennes = prendre_valeurs_propres();
        contexte_execution::passer(*appelant_, *premier->contexte);
        remettre_valeurs_propres(miennes);
        programme_du_fil() = appelant;
    }

    bool tous_termines = true;
    for (auto& p : programmes_) {
        if (p->etat_ == programme::etat::termine) {
            continue;
        }
        tous_termines = false;
        ++abandonnes_;
        p->contexte->garder_pour_toujours();  // abandoned: parked for good, see the header
        const std::lock_guard garde(verrou_parking);
        parking.push_back(p.release());
    }
    std::erase(programmes_, nullptr);
    return tous_termines ? fin_execution::programmes_termines : fin_execution::limite_atteinte;
}
