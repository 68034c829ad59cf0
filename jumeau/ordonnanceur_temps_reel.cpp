#include "jumeau/ordonnanceur_temps_reel.h"

#include <chrono>
#include <condition_variable>
#include <list>
#include <thread>
#include <utility>

#include "board/simulee/file_evenements.h"

namespace {

using horloge = std::chrono::steady_clock;  // CLOCK_MONOTONIC: not moved by date changes

// A deadline this far off is no deadline: the wait has no time limit (and no time point overflows).
constexpr instant jamais = secondes(std::int64_t{100} * 365 * 24 * 3600);

// What the calling thread holds: the world of one scheduler (as its events' thread, as one of
// its programs, or through an `acces`), with the lock it holds it by.
struct fil_courant {
    const void* monde = nullptr;
    std::unique_lock<std::mutex>* verrou = nullptr;
    void* programme = nullptr;  // its entry, when the thread is one of the programs
};
thread_local fil_courant fil;

}  // namespace

struct ordonnanceur_temps_reel::commun {
    struct programme {
        std::thread fil;
        bool gare = false;
    };

    const horloge::time_point origine = horloge::now();
    std::mutex verrou;                   // the world's
    std::condition_variable changement;  // an event ran or was planned, the world changed, the end came
    std::condition_variable garage;      // parked programs sleep here, for good
    file_evenements file;
    bool arret = false;
    std::size_t en_cours = 0;
    std::size_t gares = 0;
    std::thread evenements;
    std::list<programme> programmes;  // a list: each thread keeps its own entry while others are added

    instant maintenant() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(horloge::now() - origine).count();
    }
    horloge::time_point point(instant quand) const { return origine + std::chrono::microseconds(quand); }

    bool tenu_par_ce_fil() const { return fil.monde == this; }

    // The world's lock, unless the calling thread holds it already.
    std::unique_lock<std::mutex> prendre() {
        return tenu_par_ce_fil() ? std::unique_lock<std::mutex>() : std::unique_lock<std::mutex>(verrou);
    }

    void boucle_evenements() {
        std::unique_lock<std::mutex> tenu(verrou);
        fil = {this, &tenu, nullptr};
        while (!arret) {
            if (file.vide()) {
                changement.wait(tenu);
                continue;
            }
            const instant prochain = file.prochain();
            if (prochain > maintenant()) {
                changement.wait_until(tenu, point(prochain));
                continue;
            }
            file.executer_prochain();
            if (!file.du_avant(maintenant())) {
                changement.notify_all();  // the programs look again once the due events have run
            }
        }
        fil = {};
    }

    // A program that was waiting when the end came: it gives the world up and sleeps for good.
    [[noreturn]] void garer(programme& moi, std::unique_lock<std::mutex>& tenu) {
        moi.gare = true;
        --en_cours;
        ++gares;
        fil = {};
        changement.notify_all();
        for (;;) {
            garage.wait(tenu);
        }
    }
};

ordonnanceur_temps_reel::ordonnanceur_temps_reel() : commun_(std::make_shared<commun>()) {
    commun_->evenements = std::thread([monde = commun_] { monde->boucle_evenements(); });
}

ordonnanceur_temps_reel::~ordonnanceur_temps_reel() { arreter(); }

instant ordonnanceur_temps_reel::maintenant() const { return commun_->maintenant(); }

void ordonnanceur_temps_reel::planifier(instant quand, std::function<void()> action) {
    commun& c = *commun_;
    const auto tenu = c.prendre();
    if (c.arret) {
        return;
    }
    c.file.ajouter(std::max(quand, c.maintenant()), std::move(action));
    c.changement.notify_all();
}

void ordonnanceur_temps_reel::planifier_serie(instant premier, instant pas, std::uint32_t nombre,
                                             action_serie action) {
    commun& c = *commun_;
    const auto tenu = c.prendre();
    if (c.arret) {
        return;
    }
    c.file.ajouter_serie(std::max(premier, c.maintenant()), pas, nombre, std::move(action));
    c.changement.notify_all();
}

void ordonnanceur_temps_reel::attendre(instant echeance, condition_attente pret) {
    commun& c = *commun_;
    std::unique_lock<std::mutex> propre;
    std::unique_lock<std::mutex>* tenu = c.tenu_par_ce_fil() ? fil.verrou : nullptr;
    if (tenu == nullptr) {
        propre = std::unique_lock<std::mutex>(c.verrou);
        tenu = &propre;
    }
    auto* moi = c.tenu_par_ce_fil() ? static_cast<commun::programme*>(fil.programme) : nullptr;
    if (moi != nullptr) {
        c.changement.notify_all();  // what this program did while it ran is for the others to see
    }
    for (;;) {
        if (pret() || c.maintenant() >= echeance) {
            return;
        }
        if (c.arret && moi != nullptr) {
            c.garer(*moi, *tenu);
        }
        if (echeance >= jamais) {
            c.changement.wait(*tenu);
        } else {
            c.changement.wait_until(*tenu, c.point(echeance));
        }
    }
}

void ordonnanceur_temps_reel::lancer(instant debut, std::function<void()> corps) {
    commun& c = *commun_;
    const auto tenu = c.prendre();
    if (c.arret) {
        return;
    }
    ++c.en_cours;
    commun::programme& entree = c.programmes.emplace_back();
    entree.fil = std::thread([monde = commun_, this, debut, moi = &entree, corps = std::move(corps)]() mutable {
        std::unique_lock<std::mutex> a_moi(monde->verrou);
        fil = {monde.get(), &a_moi, moi};
        attendre(debut, {});
        corps();
        corps = nullptr;  // what the body holds goes while this program still holds the world
        fil = {};
        --monde->en_cours;
        monde->changement.notify_all();
    });
}

ordonnanceur_temps_reel::acces::acces(ordonnanceur_temps_reel& ordo) : monde_(ordo.commun_.get()) {
    if (!monde_->tenu_par_ce_fil()) {
        verrou_ = std::unique_lock<std::mutex>(monde_->verrou);
        fil = {monde_, &verrou_, nullptr};
    }
}

ordonnanceur_temps_reel::acces::~acces() {
    if (verrou_.owns_lock()) {
        fil = {};
        monde_->changement.notify_all();
    }
}

void ordonnanceur_temps_reel::arreter() {
    commun& c = *commun_;
    std::thread evenements;
    std::list<commun::programme> programmes;
    {
        std::unique_lock<std::mutex> propre;
        std::unique_lock<std::mutex>* tenu = c.tenu_par_ce_fil() ? fil.verrou : nullptr;
        if (tenu == nullptr) {
            propre = std::unique_lock<std::mutex>(c.verrou);
            tenu = &propre;
        }
        c.arret = true;
        c.changement.notify_all();
        c.changement.wait(*tenu, [&c] { return c.en_cours == 0; });
        evenements = std::move(c.evenements);
        c.file = file_evenements{};
        // Parked programs keep their entries (their threads hold them); the others are done.
        for (auto p = c.programmes.begin(); p != c.programmes.end();) {
            if (p->gare) {
                if (p->fil.joinable()) {
                    p->fil.detach();
                }
                ++p;
            } else {
                auto suivant = std::next(p);
                programmes.splice(programmes.end(), c.programmes, p);
                p = suivant;
            }
        }
    }
    if (evenements.joinable()) {
        evenements.join();
    }
    for (auto& p : programmes) {
        if (p.fil.joinable()) {
            p.fil.join();
        }
    }
}

std::size_t ordonnanceur_temps_reel::programmes_en_cours() const {
    commun& c = *commun_;
    const auto tenu = c.prendre();
    return c.en_cours;
}

std::size_t ordonnanceur_temps_reel::programmes_gares() const {
    commun& c = *commun_;
    const auto tenu = c.prendre();
    return c.gares;
}
