// quento-jumeau: a real-time twin of everything a central board sees on its UART. See --aide.
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "commun/descripteur.h"
#include "commun/fichier_sortie.h"
#include "jumeau/extremite.h"
#include "jumeau/installation_jumelle.h"
#include "jumeau/options_jumeau.h"

namespace {

constexpr const char* nom_programme = "quento-jumeau";
constexpr int signaux_d_arret[] = {SIGINT, SIGTERM, SIGHUP};

// The stop signals, blocked in every thread (they are all started after this) and read from a
// descriptor, so that the main thread ends the run itself, in order.
descripteur signaux_par_descripteur() {
    sigset_t signaux;
    sigemptyset(&signaux);
    for (const int s : signaux_d_arret) {
        sigaddset(&signaux, s);
    }
    pthread_sigmask(SIG_BLOCK, &signaux, nullptr);
    return descripteur(signalfd(-1, &signaux, SFD_CLOEXEC));
}

std::string nom_signal(int signal) {
    const char* nom = sigabbrev_np(signal);
    return nom != nullptr ? std::string("SIG") + nom : std::to_string(signal);
}

// What ended the wait: a stop signal, the run's own end, or poll() failing (errno).
struct fin_attente {
    int signal = 0;  // its number
    int erreur = 0;  // errno of a poll() that failed
};

fin_attente attendre_fin(int signaux, int fin) {
    pollfd surveilles[2] = {{signaux, POLLIN, 0}, {fin, POLLIN, 0}};
    while (::poll(surveilles, 2, -1) < 0) {
        if (errno != EINTR) {
            return {0, errno};
        }
    }
    if (surveilles[0].revents != 0) {
        signalfd_siginfo recu{};
        if (::read(signaux, &recu, sizeof recu) == static_cast<ssize_t>(sizeof recu)) {
            return {static_cast<int>(recu.ssi_signo), 0};
        }
    }
    return {};
}

// The timeline or the capture, and the file it goes to (fichier_sortie::en_place). Opened before
// the line, so that a file that cannot be made is told first, but emptied only once the line is
// the twin's: a twin refused its line (the same command started twice) leaves an old file whole,
// the first twin's live one included, and removes a file it made.
struct vue_ecrite {
    explicit vue_ecrite(std::unique_ptr<fichier_sortie> f) : fichier(std::move(f)), sortie(fichier->tampon()) {}
    std::unique_ptr<fichier_sortie> fichier;
    std::ostream sortie;
};

void dire(const std::string& message) { std::cerr << nom_programme << " : " << message << "\n"; }

}  // namespace

int main(int argc, char** argv) {
    // The peer's clock chip and the trace in UTC, whatever this machine's time zone.
    setenv("TZ", "UTC0", 1);
    tzset();

    const auto lecture = lire_options_jumeau(std::vector<std::string>(argv + 1, argv + argc));
    if (!lecture.options) {
        std::cerr << nom_programme << " : " << lecture.erreur << "\nEssayez « " << nom_programme << " --aide ».\n";
        return statut_jumeau::usage;
    }
    const options_jumeau& options = *lecture.options;
    if (options.aide) {
        std::cout << texte_aide_jumeau();
        return statut_jumeau::termine;
    }

    // Both written in place, as the run goes, so that they can be followed; a write that fails
    // is kept and told at the end, once.
    std::optional<vue_ecrite> trace;
    std::optional<vue_ecrite> vcd;
    for (auto [vue, chemin] : {std::pair{&trace, &options.fichier_trace}, std::pair{&vcd, &options.fichier_vcd}}) {
        if (!*chemin) {
            continue;
        }
        std::string erreur;
        auto fichier = fichier_sortie::en_place(**chemin, erreur);
        if (!fichier) {
            dire(erreur);
            return statut_jumeau::usage;
        }
        vue->emplace(std::move(fichier));
    }
    if (trace) {
        trace->sortie << std::unitbuf;  // a run lasts: the timeline can be followed as it is written
    }

    // The stop signals, the run's end and the line's stop, all before the line is opened: a
    // system that refuses one of them is told here, and no run starts that could not be ended.
    const descripteur signaux = signaux_par_descripteur();
    const descripteur fin(signaux.valide() ? eventfd(0, EFD_CLOEXEC) : -1);
    descripteur arret_ligne(fin.valide() ? eventfd(0, EFD_CLOEXEC) : -1);
    if (!arret_ligne.valide()) {
        dire(std::string("impossible de préparer les attentes : ") + std::strerror(errno));
        return statut_jumeau::systeme;
    }

    const auto ligne = extremite::ouvrir(options.ligne);
    if (!ligne) {
        dire("impossible d'ouvrir " + options.ligne + " : " + std::strerror(errno));
        return statut_jumeau::ligne_absente;
    }
    for (auto* vue : {&trace, &vcd}) {
        if (*vue) {
            if (std::string erreur; !(*vue)->fichier->commencer(erreur)) {
                dire(erreur);
                return statut_jumeau::usage;
            }
        }
    }
    switch (ligne->attendre_connexion(signaux.valeur())) {
        case extremite::issue::faite:
            break;
        case extremite::issue::arretee:
        case extremite::issue::fermee:
        case extremite::issue::delai_passe:  // a wait without a time limit
            return statut_jumeau::termine;  // told to stop before anyone connected
        case extremite::issue::erreur:
            dire("impossible d'ouvrir " + options.ligne + " : " + std::strerror(errno));
            return statut_jumeau::ligne_absente;
    }

    installation_jumelle jumelle(options.choisi, *ligne, std::move(arret_ligne));
    if (trace) {
        jumelle.tracer(trace->sortie);
    }
    if (vcd) {
        jumelle.capturer(vcd->sortie);
    }
    jumelle.renvoyer_console_pair(std::cout.rdbuf(), std::cerr.rdbuf());
    const std::string silence = std::to_string(installation_jumelle::silence_signalee.count());
    jumelle.signaler_blocage([&options, silence](bool bloquee) {
        dire(bloquee ? options.ligne + " ne prend plus rien depuis " + silence + " s ; ce qui est à y écrire attend"
                     : options.ligne + " reprend");
    });
    jumelle.demarrer(fin.valeur());

    const fin_attente venue = attendre_fin(signaux.valeur(), fin.valeur());
    int statut = statut_jumeau::termine;
    std::string pourquoi;
    if (venue.erreur != 0) {
        // Nothing says any more when the run ends: it ends now, and says why.
        const std::string erreur = std::strerror(venue.erreur);
        pourquoi = "attente en échec : " + erreur;
        dire("l'attente de la fin a échoué : " + erreur);
        statut = statut_jumeau::systeme;
    } else if (venue.signal != 0) {
        pourquoi = "arrêt demandé (" + nom_signal(venue.signal) + ")";
    } else {
        switch (jumelle.fin_atteinte().value_or(installation_jumelle::fin::pair_termine)) {
            case installation_jumelle::fin::pair_termine:
                pourquoi = "programme du pair terminé";
                break;
            case installation_jumelle::fin::ligne_fermee:
                pourquoi = "ligne fermée de l'autre côté";
                dire(options.ligne + " fermée de l'autre côté");
                statut = statut_jumeau::ligne_perdue;
                break;
            case installation_jumelle::fin::ligne_en_erreur: {
                const std::string erreur = std::strerror(jumelle.erreur_ligne());
                pourquoi = "ligne en erreur : " + erreur;
                dire(options.ligne + " en erreur : " + erreur);
                statut = statut_jumeau::ligne_perdue;
                break;
            }
        }
    }
    jumelle.arreter(pourquoi);
    std::cout.flush();
    for (auto* vue : {&trace, &vcd}) {
        if (*vue) {
            if (std::string erreur; !(*vue)->fichier->publier(erreur)) {
                dire(erreur);
                statut = statut == statut_jumeau::termine ? statut_jumeau::systeme : statut;
            }
        }
    }
    return statut;
}
