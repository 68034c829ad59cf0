#include "board/simulee/ordonnanceur_partage.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {
// A program handed the baton back within a few microseconds is the common case (a read that
// times out, a short pause): the waiting thread looks a few times, giving way to the others,
// before it goes to sleep on its condition variable.
constexpr int tours_avant_sommeil = 64;
}  // namespace

struct ordonnanceur_partage::programme {
    enum class etat { bloque, actif, termine };

    const ordonnanceur_partage* ordo;
    std::function<void()> corps;
    etat etat_ = etat::bloque;
    instant echeance;                            // blocked: go on at this instant at the latest
    const std::function<bool()>* pret = nullptr;  // blocked: go on as soon as this holds
    std::atomic<bool> a_la_main = false;         // this program holds the baton
    std::condition_variable reveil;              // with commun::verrou, once it stops spinning
};

struct ordonnanceur_partage::commun {
    std::mutex verrou;
    std::condition_variable fin;
    bool fini = false;  // guarded by verrou
    std::vector<std::unique_ptr<programme>> programmes;
};

ordonnanceur_partage::ordonnanceur_partage() : commun_(std::make_shared<commun>()) {}

ordonnanceur_partage::~ordonnanceur_partage() {
    for (auto& fil : fils_) {
        if (fil.joinable()) {
            fil.detach();  // only a run that never ended leaves any: their programs never wake
        }
    }
}

ordonnanceur_partage::programme*& ordonnanceur_partage::programme_du_fil() {
    thread_local programme* courant = nullptr;
    return courant;
}

void ordonnanceur_partage::planifier(instant quand, std::function<void()> action) {
    file_.ajouter(std::max(quand, maintenant_), std::move(action));
}

void ordonnanceur_partage::executer_prochain_evenement() {
    maintenant_ = std::max(maintenant_, file_.prochain());
    file_.retirer()();
}

void ordonnanceur_partage::ajouter_programme(instant debut, std::function<void()> corps) {
    auto nouveau = std::make_unique<programme>();
    nouveau->ordo = this;
    nouveau->corps = std::move(corps);
    nouveau->echeance = debut;  // a program that has not started waits for its start, and for nothing else
    commun_->programmes.push_back(std::move(nouveau));
}

void ordonnanceur_partage::borner(instant limite) { limite_ = std::min(limite_, limite); }

// Who goes on next, running due events and moving time on until someone can. Null when the run
// is over: nobody is left, or nothing can happen before the bound.
ordonnanceur_partage::programme* ordonnanceur_partage::choisir() {
    using etat = programme::etat;
    for (;;) {
        bool quelquun_attend = false;
        for (const auto& p : commun_->programmes) {
            if (p->etat_ != etat::bloque) {
                continue;
            }
            quelquun_attend = true;
            if (p->pret != nullptr && (*p->pret)()) {
                return p.get();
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
        instant prochain = file_.vide() ? sans_limite : file_.prochain();
        for (const auto& p : commun_->programmes) {
            if (p->etat_ != etat::bloque) {
                continue;
            }
            if (p->echeance <= maintenant_) {
                return p.get();
            }
            prochain = std::min(prochain, p->echeance);
        }
        if (prochain == sans_limite || prochain > limite_) {
            if (limite_ != sans_limite) {
                maintenant_ = std::max(maintenant_, limite_);
            }
            return nullptr;
        }
        maintenant_ = prochain;
    }
}

void ordonnanceur_partage::donner(commun& partage, programme* suivant) {
    suivant->a_la_main.store(true, std::memory_order_release);
    { const std::lock_guard passage(partage.verrou); }  // a waiter is either asleep or sees the flag
    suivant->reveil.notify_one();
}

void ordonnanceur_partage::attendre_la_main(commun& partage, programme* moi) {
    for (int tour = 0; tour < tours_avant_sommeil; ++tour) {
        if (moi->a_la_main.load(std::memory_order_acquire)) {
            return;
        }
        std::this_thread::yield();
    }
    std::unique_lock verrou(partage.verrou);
    moi->reveil.wait(verrou, [moi] { return moi->a_la_main.load(std::memory_order_acquire); });
}

// Hands the baton on. A blocked program then waits until it gets it back, or for good when the
// run is over; a program that has ended just goes.
void ordonnanceur_partage::ceder(programme* moi, bool moi_bloque) {
    moi->a_la_main.store(false, std::memory_order_relaxed);
    programme* suivant = choisir();
    if (suivant == moi) {
        moi->a_la_main.store(true, std::memory_order_relaxed);
        return;  // no one else can go on: no thread switch
    }
    commun& partage = *commun_;  // a parked thread must not touch *this again
    if (suivant == nullptr) {
        const std::lock_guard verrou(partage.verrou);
        partage.fini = true;
        partage.fin.notify_all();
    } else {
        donner(partage, suivant);
    }
    if (moi_bloque) {
        attendre_la_main(partage, moi);
    }
}

void ordonnanceur_partage::vie(std::shared_ptr<commun> partage, ordonnanceur_partage* ordo,
                               programme* moi) {
    attendre_la_main(*partage, moi);
    programme_du_fil() = moi;
    moi->etat_ = programme::etat::actif;
    moi->corps();
    moi->corps = nullptr;  // what the body holds goes while this program still has the baton
    moi->etat_ = programme::etat::termine;
    programme_du_fil() = nullptr;
    ordo->ceder(moi, false);
}

void ordonnanceur_partage::attendre(instant echeance, const std::function<bool()>& pret) {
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
    moi->pret = &pret;
    ceder(moi, true);
    moi->pret = nullptr;
    moi->etat_ = programme::etat::actif;
}

void ordonnanceur_partage::attendre_seul(instant echeance, const std::function<bool()>& pret) {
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
    for (const auto& p : commun_->programmes) {
        fils_.emplace_back(vie, commun_, this, p.get());
    }

    programme* premier = choisir();
    if (premier != nullptr) {
        donner(*commun_, premier);
    }
    std::unique_lock verrou(commun_->verrou);
    commun_->fini = commun_->fini || premier == nullptr;
    commun_->fin.wait(verrou, [this] { return commun_->fini; });

    bool tous_termines = true;
    for (std::size_t i = 0; i < fils_.size(); ++i) {
        if (commun_->programmes[i]->etat_ == programme::etat::termine) {
            continue;
        }
        tous_termines = false;
        fils_[i].detach();  // abandoned: parked for good, see the header
        ++abandonnes_;
    }
    verrou.unlock();
    for (auto& fil : fils_) {
        if (fil.joinable()) {
            fil.join();
        }
    }
    return tous_termines ? fin_execution::programmes_termines : fin_execution::limite_atteinte;
}
