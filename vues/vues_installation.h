// The views of one run as both programs wire them: the source of events is made at the first
// view and follows the boards it is told to; each view is rendered from that one source.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "board/simulee/ordonnanceur.h"
#include "vues/evenement.h"
#include "vues/source_evenements.h"

class vues_installation {
public:
    // `suivre` names to the source, once, the boards, consoles and modules it follows.
    vues_installation(const ordonnanceur& temps, std::function<void(source_evenements&)> suivre)
        : temps_(temps), suivre_(std::move(suivre)) {}
    vues_installation(const vues_installation&) = delete;
    vues_installation& operator=(const vues_installation&) = delete;

    // A timeline of the boards as text,
    void tracer(std::ostream& sortie);
    // a logic analyzer's capture (Value Change Dump) of their lines, the end held `retenue` after
    // the last change,
    void capturer(std::ostream& sortie, instant retenue = 0);
    // a timeline picture (SVG) of the central, the radio and the peripheral,
    void dessiner(std::ostream& sortie, std::string titre, std::string centrale, std::string peripherique);
    // or any other.
    void ajouter(std::unique_ptr<vue_installation> vue);

    // The source, once a view asked for it; nothing while nobody looks at the run.
    source_evenements* source() { return source_.get(); }

private:
    source_evenements& evenements();

    const ordonnanceur& temps_;
    std::function<void(source_evenements&)> suivre_;
    std::unique_ptr<source_evenements> source_;
};
