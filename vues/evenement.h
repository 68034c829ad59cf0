// One thing that happened in the simulated installation, as every view of it sees it: the text
// trace, the logic analyzer's capture and the timeline picture are renderings of these events,
// emitted once by source_evenements.
#pragma once

#include <string>
#include <string_view>

#include "board/simulee/console_carte.h"
#include "board/simulee/journal.h"
#include "board/simulee/temps_virtuel.h"
#include "emulation/module_emule.h"

// Bytes on one direction of a UART: the first start bit at `debut`, a byte every `duree_octet`.
struct octets_en_ligne {
    instant debut = 0;
    instant duree_octet = 0;
    int bauds = 0;
};

struct evenement_installation {
    enum class genre {
        programme,   // what a board's program did: `entree`, its board's journal entry
        ligne,       // bytes a board sent on a real serial line, read off it (no journal): `texte`
        module,      // what a board's module did: `module`
        console,     // a line a program printed: `canal`, `texte` (without its line end)
        note,        // words of the run itself: `quoi` (e.g. "fin", "abandon"), `texte`
    };

    instant quand = 0;        // a console line: when its first character was printed
    std::string_view carte{}; // "centrale", "peripherique"; a note: who speaks ("simulation")
    genre quoi_genre = genre::programme;
    const entree_journal* entree = nullptr;
    const activite_module* module = nullptr;
    canal_console canal = canal_console::sortie;
    bool fin_ligne = true;    // a console line: false when the program ended it without "\n"
    std::string_view quoi{};  // the run itself: what
    std::string_view texte{}; // a console line, or the run's own words
    // An entry "envoi", or bytes off a real line: the bytes on the board's transmit line. A
    // module's "emet": on the module's.
    octets_en_ligne ligne{};
};

// A board the events come from.
struct poste_suivi {
    std::string nom;
    bool module = true;  // a module on its UART
};

// A rendering of the events. They come in the order things happened, with one exception: a
// console line comes once it is complete, stamped with the time it began.
class vue_installation {
public:
    virtual ~vue_installation() = default;
    virtual void recevoir(const evenement_installation& e) = 0;
    // No event follows; `fin` is when the run ended.
    virtual void terminer(instant fin) = 0;
};
