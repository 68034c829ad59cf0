// What a logic analyzer on both boards' headers would have captured, as a Value Change Dump
// (GTKWave, PulseView, sigrok-cli read it). For each board: the GPIO lines 0, 2 and 3; both
// directions of the module's UART, bit by bit at the line's speed, 8N1, idle high, least
// significant bit first; the module's state by name. Names as the Pi's header sees them:
// `uart_tx` is the board's TXD (program to module), `uart_rx` its RXD (module to program).
//
// The file only holds changes: a ten-second time-out costs one line, not a million samples.
#pragma once

#include <cstdint>
#include <ostream>
#include <queue>
#include <string>
#include <vector>

#include "vues/evenement.h"

class capture_vcd final : public vue_installation {
public:
    // One tick of the capture: 100 ns, a 10 MHz analyzer. A bit at 115200 baud is 86.8 ticks.
    static constexpr std::int64_t tics_par_microseconde = 10;
    // The file's time runs 1 ms ahead of the boards': an analyzer armed before they start sees
    // every line idle first, so a decoder hears a byte that starts at once (the module's "CMD").
    // "$timezero" tells GTKWave to show the boards' time; sigrok's sample numbers are the file's.
    static constexpr std::int64_t avance = 1000 * tics_par_microseconde;

    // `retenue`: how late an event may come after a later one. None in virtual time, where
    // everything at one instant happens at once; on the wall clock, threads read the clock a
    // moment apart. Changes are written once they are that much older than the last event.
    capture_vcd(std::ostream& sortie, std::vector<poste_suivi> cartes, instant retenue = 0);

    void recevoir(const evenement_installation& e) override;
    void terminer(instant fin) override;

    // The last line of a capture cut at `taille` bytes: a comment, the file still one readers take.
    static std::string ligne_coupure(std::uint64_t taille);

private:
    enum class voie { broche0, broche2, broche3, uart_tx, uart_rx, etat_module, nombre };
    struct signal {
        std::string identifiant;
        std::string valeur;
    };
    struct changement {
        std::int64_t quand;  // in ticks
        std::uint64_t rang;  // changes at one tick keep their order
        std::size_t signal;
        std::string valeur;
        bool operator>(const changement& autre) const {
            return quand != autre.quand ? quand > autre.quand : rang > autre.rang;
        }
    };

    std::size_t indice(std::string_view carte, voie v) const;
    void changer(std::int64_t quand, std::size_t signal, std::string valeur);
    void octets(std::size_t signal, std::string_view texte, const octets_en_ligne& ligne);
    void ecrire_jusqu_a(std::int64_t limite);  // the changes before `limite`

    std::ostream& sortie_;
    std::vector<poste_suivi> cartes_;
    std::vector<signal> signaux_;
    std::priority_queue<changement, std::vector<changement>, std::greater<>> en_attente_;
    std::uint64_t rang_ = 0;
    std::int64_t tics(instant quand) const { return avance + quand * tics_par_microseconde; }

    std::int64_t ecrit_ = 0;     // the last time written
    std::int64_t caractere_ = 0; // one character on the slowest UART line seen, in ticks
    std::int64_t plancher_ = 0;  // what is written is final: nothing goes before this
    std::int64_t retenue_;
};
