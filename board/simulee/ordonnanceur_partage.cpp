#include "board/simulee/ordonnanceur_partage.h"

#include <algorithm>
#include <utility>

struct ordonnanceur_partage::programme {
    enum class etat { bloque, actif, termine };

    const ordonnanceur_partage* ordo;
    std::function<void()> corps;
    etat etat_ = etat::bloque;
    instant echeance;                            // blocked: go on at this instant at the latest
    const std::function<bool()>* pret = nullptr;  // blocked: go on as soon as this holds
    bool a_la_main = false;                      // guarded by commun::verrou
    std::condition_variable reveil;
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
    file_.push_back(evenement{std::max(quand, maintenant_), prochain_rang_++, std::move(action)});
    std::push_heap(file_.begin(), file_.end(), plus_tard{});
}

void ordonnanceur_partage::executer_prochain_evenement() {
    std::pop_heap(file_.begin(), file_.end(), plus_tard{});
    evenement suivant = std::move(file_.back());
    file_.pop_back();
    maintenant_ = std::max(maintenant_, suivant.quand);
    suivant.action();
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
        if (!file_.empty() && file_.front().quand <= maintenant_) {
            executer_prochain_evenement();
            continue;
        }
        instant prochain = file_.empty() ? sans_limite : file_.front().quand;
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

// Hands the baton on. A blocked program then sleeps until it gets it back, or for good when the
// run is over; a program that has ended just goes.
void ordonnanceur_partage::ceder(programme* moi, bool moi_bloque) {
    programme* suivant = choisir();
    commun& partage = *commun_;  // the parked thread below must not touch *this again
    std::unique_lock verrou(partage.verrou);
    moi->a_la_main = false;
    if (suivant == nullptr) {
        partage.fini = true;
        partage.fin.notify_all();
    } else {
        suivant->a_la_main = true;
        if (suivant != moi) {
            suivant->reveil.notify_one();
        }
    }
    if (moi_bloque) {
        moi->reveil.wait(verrou, [moi] { return moi->a_la_main; });
    }
}

void ordonnanceur_partage::vie(std::shared_ptr<commun> partage, ordonnanceur_partage* ordo,
                               programme* moi) {
    {
        std::unique_lock verrou(partage->verrou);
        moi->reveil.wait(verrou, [moi] { return moi->a_la_main; });
    }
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
        if (file_.empty() || file_.front().quand > echeance) {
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
    std::unique_lock verrou(commun_->verrou);
    if (premier == nullptr) {
        commun_->fini = true;
    } else {
        premier->a_la_main = true;
        premier->reveil.notify_one();
    }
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
