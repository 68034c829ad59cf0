// The simulated installation: the central board and, when the scenario has them, the peripheral
// boards, each with its emulated module, clock chip and sensor, the modules linked by an emulated
// radio. The central board runs the central program (or the central side of the date transfer),
// each peripheral board the peripheral node's program, each on its own thread and console, in
// one virtual time.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <vector>

#include "board/simulee/carte_simulee.h"
#include "board/simulee/console_carte.h"
#include "board/simulee/ordonnanceur_partage.h"
#include "emulation/capteur_emule.h"
#include "emulation/horloge_en_marche.h"
#include "emulation/module_central.h"
#include "emulation/module_emule.h"
#include "emulation/radio_emulee.h"
#include "emulation/voisins.h"
#include "scenario/poste_pair.h"
#include "scenario/scenario.h"
#include "vues/source_evenements.h"
#include "vues/vues_installation.h"

// The simulation's exit statuses, beyond the central program's own 0 and 1.
namespace statut_simulation {
inline constexpr int usage = 2;                // the command line is wrong
inline constexpr int tentatives_epuisees = 3;  // the bound on attempts was reached
inline constexpr int duree_atteinte = 4;       // the bound on virtual time came first
inline constexpr int ecriture = 5;             // a view's file could not be written to its end
// The central read some of its listed peers, not all: its own status for it is the bound's here.
inline constexpr int lecture_partielle = 6;
}  // namespace statut_simulation

struct bilan_installation {
    enum class issue {
        terminee,             // the central program ended with a status
        tentatives_epuisees,  // it made its last allowed attempt
        duree_atteinte,       // it was still running when the virtual time ran out
    };

    issue fin = issue::duree_atteinte;
    std::optional<int> statut_central;
    std::optional<int> statut_peripherique;  // when the (first) peer's program ended
    std::optional<instant> fin_centrale;     // when the central program ended
    std::optional<instant> fin_peripherique;  // when the last peer's program ended, once all have
    instant duree = 0;  // virtual time when the run ended
    std::size_t programmes_abandonnes = 0;

    int statut_processus() const;
};

class installation {
public:
    // Once the central program has ended, the peers' programs have this long to end too.
    static constexpr instant delai_fin_pair = secondes(600);
    static constexpr const char* adresse_centrale = adresse_module_central;
    static constexpr int signal_central = signal_module_central;
    static constexpr double temperature_centrale = 19.0;

    explicit installation(const scenario& s);
    ~installation();
    installation(const installation&) = delete;
    installation& operator=(const installation&) = delete;

    // Before the run, the views of what happens, all rendered from the same events:
    // a timeline of both boards as text,
    void tracer(std::ostream& sortie);
    // a logic analyzer's capture (Value Change Dump) of both boards' lines,
    void capturer(std::ostream& sortie);
    // a timeline picture (SVG) under the title `titre`,
    void dessiner(std::ostream& sortie, std::string titre);
    // or any other.
    void ajouter_vue(std::unique_ptr<vue_installation> vue);
    // Before the run: the central program's console also goes there (e.g. the process's own).
    void renvoyer_console_centrale(std::streambuf* sortie, std::streambuf* erreur);

    // Runs the scenario, once.
    bilan_installation executer();

    carte_simulee& carte_centrale() { return *carte_centrale_; }
    // The peripheral boards, the peer first: `numero` from 0, nothing past the last.
    carte_simulee* carte_peripherique(std::size_t numero = 0) { return pair(numero) ? &pairs_[numero]->carte() : nullptr; }
    console_carte& console_centrale() { return console_centrale_; }
    console_carte& console_peripherique(std::size_t numero = 0) { return *consoles_pairs_.at(numero); }
    horloge_en_marche& horloge_centrale() { return *horloge_centrale_; }
    horloge_en_marche* horloge_peripherique(std::size_t numero = 0) {
        return pair(numero) ? &pairs_[numero]->horloge() : nullptr;
    }
    module_emule* module_central() { return module_central_.get(); }
    module_emule* module_peripherique(std::size_t numero = 0) { return pair(numero) ? &pairs_[numero]->module() : nullptr; }
    std::size_t peripheriques() const { return pairs_.size(); }
    const ordonnanceur_partage& temps() const { return ordo_; }

private:
    void suivre_postes(source_evenements& source);  // what the views follow, once the first is there
    void programme_central();
    void programme_pair(std::size_t numero);
    bool pair(std::size_t numero) const { return numero < pairs_.size(); }

    scenario scenario_;
    // Declared first, gone last: events still planned hold pointers to what follows.
    ordonnanceur_partage ordo_;
    radio_emulee radio_{ordo_};
    console_carte console_centrale_;
    std::vector<std::unique_ptr<console_carte>> consoles_pairs_;  // one a peer, at least one

    std::unique_ptr<carte_simulee> carte_centrale_;
    std::shared_ptr<horloge_en_marche> horloge_centrale_;
    std::unique_ptr<module_emule> module_central_;

    std::vector<std::unique_ptr<poste_pair>> pairs_;
    std::size_t pairs_termines_ = 0;
    std::unique_ptr<voisinage> voisins_;  // other devices in range, when the scenario has some

    vues_installation vues_{ordo_, [this](source_evenements& source) { suivre_postes(source); }};
    bilan_installation bilan_;
    bool tentatives_epuisees_ = false;
};
