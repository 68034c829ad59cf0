// Several programs, one per board, sharing one virtual time.
//
// Each program runs on its own thread, but only one runs at any moment: it holds the baton until
// it blocks in the board layer (a pause, a read with nothing to read) or ends. The baton then goes
// to the first program, in the order they were added, that can go on; when none can, time jumps
// to the next event or the next deadline. Events at one instant run in the order they were
// planned. Nothing depends on how the threads are scheduled by the system, so two runs of one
// set-up give the same bytes at the same virtual times.
//
// A run ends when every program has ended, or when time would pass the run's bound. A program
// still blocked then is abandoned: its thread stays asleep for good on a parking place it shares
// with nobody else's data, touches nothing again and is detached. The process can end, or start
// another run, without it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/simulee/file_evenements.h"
#include "board/simulee/ordonnanceur.h"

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
    // From a program: gives way until `pret` holds or `echeance` is reached. From any other
    // thread (set-up before a run, a test): runs the due events itself, as a single-program bench.
    void attendre(instant echeance, const std::function<bool()>& pret) override;

    // A program that starts at `debut`, on its own thread, once the run starts. Its body selects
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
    struct commun;

    static programme*& programme_du_fil();
    static void vie(std::shared_ptr<commun> partage, ordonnanceur_partage* ordo, programme* moi);
    programme* choisir();
    void ceder(programme* moi, bool moi_bloque);
    static void donner(commun& partage, programme* suivant);
    static void attendre_la_main(commun& partage, programme* moi);
    void executer_prochain_evenement();
    void attendre_seul(instant echeance, const std::function<bool()>& pret);

    // The baton's state and the programs live in a block that abandoned threads keep alive.
    std::shared_ptr<commun> commun_;
    std::vector<std::thread> fils_;
    bool execute_ = false;
    std::size_t abandonnes_ = 0;

    // Below: touched only by whoever holds the baton. Handing it over (an atomic flag, then the
    // condition variable for a thread that went to sleep) orders everything the giver did before
    // everything the taker does.
    instant maintenant_ = 0;
    instant limite_ = sans_limite;
    file_evenements file_;
};
