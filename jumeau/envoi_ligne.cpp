#include "jumeau/envoi_ligne.h"

#include <utility>

envoi_ligne::envoi_ligne(extremite& ligne, int arret, std::chrono::milliseconds silence, rapport_blocage rapport,
                         fin_ecriture fin)
    : ligne_(ligne), arret_(arret), silence_(silence), rapport_(std::move(rapport)), fin_(std::move(fin)) {
    fil_ = std::thread([this] { ecrire_tout(); });
}

envoi_ligne::~envoi_ligne() { arreter(); }

void envoi_ligne::envoyer(std::string_view octets) {
    {
        const std::lock_guard garde(verrou_);
        file_.append(octets);
    }
    change_.notify_one();
}

void envoi_ligne::arreter() {
    {
        const std::lock_guard garde(verrou_);
        fini_ = true;
    }
    change_.notify_one();
    if (fil_.joinable()) {
        fil_.join();
    }
}

void envoi_ligne::ecrire_tout() {
    std::string lot;
    bool bloquee = false;
    for (;;) {
        {
            std::unique_lock tenu(verrou_);
            change_.wait(tenu, [this] { return fini_ || !file_.empty(); });
            if (fini_) {
                return;
            }
            lot.swap(file_);  // all that waits, in one write
        }
        std::string_view reste(lot);
        for (;;) {
            const extremite::issue issue = ligne_.ecrire(reste, arret_, silence_);
            if (issue == extremite::issue::faite) {
                break;
            }
            if (issue != extremite::issue::delai_passe) {
                fin_(issue);
                return;
            }
            if (!bloquee) {
                bloquee = true;
                rapport_(true);
            }
        }
        lot.clear();
        if (bloquee) {
            bloquee = false;
            rapport_(false);
        }
    }
}
