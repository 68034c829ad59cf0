// The twin of a central board's surroundings, on the wall clock: the central's own module, whose
// UART is the real serial line, the radio, and the peripheral boards (each its module, clock chip,
// sensor and the peripheral node's program), all as the simulated installation has them.
//
// What the central board sends on the line goes to its module as if its program had written it;
// what the module prints goes out on the line at the moment it prints it, through a queue that
// no stalled line can make the world wait for (envoi_ligne). A serial line carries
// no GPIO: the central's wake lines are taken as high and its data-mode line as low, which is
// what the central program drives them to.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "commun/descripteur.h"
#include "board/simulee/carte_simulee.h"
#include "board/simulee/console_carte.h"
#include "board/simulee/console_routee.h"
#include "emulation/module_emule.h"
#include "emulation/radio_emulee.h"
#include "emulation/voisins.h"
#include "jumeau/envoi_ligne.h"
#include "jumeau/extremite.h"
#include "jumeau/ordonnanceur_temps_reel.h"
#include "scenario/poste_pair.h"
#include "scenario/scenario.h"
#include "vues/source_evenements.h"
#include "vues/vues_installation.h"

class installation_jumelle {
public:
    enum class fin {
        pair_termine,  // the peers' programs have all ended
        ligne_fermee,  // the other end of the line has gone
        ligne_en_erreur,
    };

    // `ligne` is connected, and outlives this object. `arret` (an eventfd, made by the caller
    // with its other descriptors, so that the system's refusal is told in one place) is the
    // line's stop: readable once the line must stop.
    installation_jumelle(const scenario& s, extremite& ligne, descripteur arret);
    ~installation_jumelle();  // arreter()
    installation_jumelle(const installation_jumelle&) = delete;
    installation_jumelle& operator=(const installation_jumelle&) = delete;

    // Before demarrer(): a timeline of both boards, in wall-clock time from the start,
    void tracer(std::ostream& sortie);
    // and a logic analyzer's capture of both boards' UARTs (the central's GPIO lines are not on
    // the serial line: they stay unknown there). Both from the same events.
    void capturer(std::ostream& sortie);
    // Before demarrer(): what the peers' programs print also goes there.
    void renvoyer_console_pair(std::streambuf* sortie, std::streambuf* erreur);

    // A line that takes nothing for this long while bytes wait for it is reported.
    static constexpr std::chrono::seconds silence_signalee{5};
    // Before demarrer(): told, from another thread, when the line stalls and when it takes bytes
    // again. Meanwhile the world goes on, and what is to go out on the line waits.
    void signaler_blocage(envoi_ligne::rapport_blocage rapport);

    // Wakes the central's module and starts the peer's program and the line. Once the run ends
    // by itself, `signal_fin` (an eventfd) is written and fin_atteinte() says why.
    void demarrer(int signal_fin);
    std::optional<fin> fin_atteinte() const;
    int erreur_ligne() const;  // errno of ligne_en_erreur

    // Stops the line and the programs; the trace's last line says `pourquoi`. Once only.
    void arreter(const std::string& pourquoi);

private:
    void terminer(fin pourquoi, int numero_erreur = 0);
    // Whether the line goes on after what a read or a write gave; if not, why the run ends.
    bool suivre(extremite::issue issue);
    void programme_ligne();
    void programme_pair(std::size_t numero);
    void lecture_ligne();

    scenario scenario_;
    extremite& ligne_;
    descripteur arret_;  // an eventfd: readable once the line must stop
    int signal_fin_ = -1;

    // Declared first, gone last: events still planned hold pointers to what follows.
    ordonnanceur_temps_reel ordo_;
    radio_emulee radio_{ordo_};
    std::vector<std::unique_ptr<console_carte>> consoles_pairs_;  // one a peer

    std::unique_ptr<carte_simulee> carte_centrale_;
    std::unique_ptr<module_emule> module_central_;

    std::vector<std::unique_ptr<poste_pair>> pairs_;
    std::atomic<std::size_t> pairs_termines_{0};
    std::unique_ptr<voisinage> voisins_;  // other devices in range, when the scenario has some

    void suivre_postes(source_evenements& source);  // what the views follow, once the first is there

    vues_installation vues_{ordo_, [this](source_evenements& source) { suivre_postes(source); }};
    std::optional<console_routee> routage_;
    std::thread lecteur_;
    envoi_ligne::rapport_blocage rapport_blocage_;
    std::unique_ptr<envoi_ligne> envoi_;  // what the module prints, on its way to the line
    bool arretee_ = false;

    mutable std::mutex etat_;  // how the run ended: set by the programs or the line's reader
    std::optional<fin> fin_;
    int erreur_ligne_ = 0;
};
