// Several programs, one per board, sharing one virtual time.
//
// Each program runs on a stack of its own, all of them on the thread that calls executer(), and
// only one runs at any moment: it holds the baton until it blocks in the board layer (a pause, a
// read with nothing to read) or ends. The baton then goes to the first program, in the order they
// were added, that can go on; when none can, time jumps to the next event or the next deadline.
// Events at one instant run in the order they were planned. Handing the baton on is a jump from
// one stack to another (contexte_execution): no thread switch, no system call, nothing that
// depends on how the system schedules threads, so two runs of one set-up give the same bytes at
// the same virtual times. What a program would keep per thread keeps per program instead
// (propre_au_programme: its board, its console, errno).
//
// A run ends when every program has ended, or when time would pass the run's bound. A program
// still blocked then is abandoned: it is never resumed, and its stack and body stay parked for
// good where nobody else's data lives, touching nothing again. The process can end, or start
// another run, without it.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "board/simulee/file_evenements.h"
#include "board/simulee/ordonnanceur.h"

class contexte_execution;

class ordonnanceur_partage final : public ordonnanceur {
public:
    static constexpr instant sans_limite = std::numeric_limits<instant>::max();

    enum class fin_execution {
        programmes_termines,  // every program ended
        limite_atteinte,      // time would have passed the bound; the blocked programs are abandoned
    };

    ordonnanceur_partage();
    ~ordonnanceur_partage() override;
    ordonnanceur_partage(const ordonnanceur_partage&) = delete;
    ordonnanceur_partage& operator=(const ordonnanceur_partage&) = delete;

    instant maintenant() const override { return maintenant_; }
    void planifier(instant quand, std::function<void()> action) override;
    void planifier_serie(instant premier, instant pas, std::uint32_t nombre,
                         action_serie action) override;
    // From a program: gives way until `pret` holds or `echeance` is reached. From any other
    // thread (set-up before a run, a test): runs the due events itself, as a single-program bench.
    void attendre(instant echeance, condition_attente pret) override;

    // A program that starts at `debut`, on its own stack, once the run starts. Its body selects
    // its own board (carte_selectionnee).
    void ajouter_programme(instant debut, std::function<void()> corps);

    // Nothing happens after `limite`: the run ends there. Only ever brings the end closer; a
    // program may call it (e.g. to give the others a last delay once it has ended).
    void borner(instant limite);
    instant limite() const { return limite_; }

    // Runs the programs until the run ends. Once per ordonnanceur.
    fin_execution executer();

    std::size_t programmes_abandonnes() const { return abandonnes_; }

private:
    struct programme;

    static programme*& programme_du_fil();
    static void vie(void* programme_demarre);
    programme* choisir();
    void ceder(programme* moi, bool moi_bloque);
    void executer_prochain_evenement();
    void attendre_seul(instant echeance, condition_attente pret);

    std::vector<std::unique_ptr<programme>> programmes_;
    std::unique_ptr<contexte_execution> appelant_;  // the thread that called executer(), during the run
    bool execute_ = false;
    std::size_t abandonnes_ = 0;

    instant maintenant_ = 0;
    instant limite_ = sans_limite;
    file_evenements file_;
};
