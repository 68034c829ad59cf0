// The installation as a sequence chart, an SVG picture: the central board, the radio between
// the two modules, the peripheral board, time flowing down (other peripheral boards in the
// peripheral's lane, their texts named after them). Commands and status texts are
// arrows between a board and its module, data crosses the radio; pauses and read time-outs are
// bars with their length; the result line and each "Problèmes de connexion" stand out. Each row
// is a moment, its time on the left; a long wait (minutes of time-outs) is folded to one band
// with its length written, so a healthy run fits on a screen. Standalone: no script, no font
// or file of its own, generic font families only.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "vues/evenement.h"

class chronogramme_svg final : public vue_installation {
public:
    // A run with more than this many things to draw is drawn up to there, and says so.
    static constexpr std::size_t elements_max = 4000;

    chronogramme_svg(std::ostream& sortie, std::string titre, std::string centrale, std::string peripherique);

    void recevoir(const evenement_installation& e) override;
    void terminer(instant fin) override;

    // Where the picture's pieces sit, in pixels; the width is fixed, the height follows the run.
    struct geometrie {
        static constexpr int largeur = 1200;
        static constexpr int colonne_temps = 92;  // right edge of the time labels
        static constexpr int carte_centrale = 310;
        static constexpr int module_central = 510;
        static constexpr int module_peripherique = 710;
        static constexpr int carte_peripherique = 910;
        static constexpr int entete = 84;
        static constexpr int rangee = 14;
        static constexpr int bande = 16;        // the band of the result line or a connection problem
        static constexpr int marge_bande = 8;   // above and below a row across
        static constexpr int pli = 16;  // the band of a folded wait
        static constexpr int pied = 30;
    };

    // Columns a thing takes at its row: each side's outer text, each side's board-module span,
    // and the radio between the modules.
    enum class colonne { dehors_c, entre_c, radio, entre_p, dehors_p, toutes };

    enum class forme {
        commande,      // bytes from a board to its module
        statut,        // bytes from a module to its board
        broches,       // lines driven, board to module
        perdu,         // bytes a module lost
        retenu,        // bytes a module held back, its CTS not asserted
        radio,         // data over the air, module to module: `fin` is its arrival
        note_radio,    // the link made, the channel opened...
        ecoute,        // a module scanning, from `quand` to `fin`
        entendu,       // a scanning module heard the other advertise
        pause,         // a bar from `quand` to `fin`
        attente,       // read time-outs back to back: a bar, `nombre` of them
        console,       // a line a program printed
        vidage,        // bytes a flush dropped
        fin_execution, // why the run ended
    };

    struct element {
        forme genre;
        bool centrale;  // which side (the radio's: where it starts)
        instant quand;
        instant fin = 0;
        std::string texte{};
        int nombre = 1;
        bool erreur = false;  // a console line on standard error
        std::size_t ordre = 0;
    };

private:
    struct changement_etat {
        instant quand;
        etat_module etat;
    };

    bool cote(std::string_view carte) const { return carte == centrale_; }
    void dessiner_evenement(const evenement_installation& e);
    bool ajouter(element e);  // false once the picture is full

    std::ostream& sortie_;
    std::string titre_;
    std::string centrale_;
    std::string peripherique_;
    std::vector<element> elements_;
    bool tronque_ = false;
    std::map<bool, std::vector<changement_etat>> etats_;  // by side: true for the central's module
    std::map<bool, std::deque<std::pair<instant, std::string>>> en_vol_;  // data sent, not yet arrived
    std::map<bool, bool> presents_;                                       // the boards seen
    std::map<bool, std::size_t> derniers_;  // by side: the index of its last element, plus one
    std::map<bool, std::size_t> ecoutes_;   // by side: the index of its scan in progress, plus one
    std::map<bool, std::string> carte_derniere_;  // by side: the board its last element came from
};
