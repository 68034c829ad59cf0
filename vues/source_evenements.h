// The one source of the installation's views: follows the boards' journals, the modules and the
// consoles, and hands each thing that happened, once, to every view. It also times the boards'
// transmit lines, which no emulated part does (the module only hears them).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/simulee/carte_simulee.h"
#include "board/simulee/console_carte.h"
#include "board/simulee/ordonnanceur.h"
#include "emulation/ligne_serie.h"
#include "emulation/module_emule.h"
#include "vues/evenement.h"

class source_evenements {
public:
    explicit source_evenements(const ordonnanceur& temps) : temps_(temps) {}
    source_evenements(const source_evenements&) = delete;
    source_evenements& operator=(const source_evenements&) = delete;

    void ajouter(std::unique_ptr<vue_installation> vue) { vues_.push_back(std::move(vue)); }

    // One board under `nom`, with what is there of it (null: not there, or not to be seen).
    void suivre_poste(const std::string& nom, carte_simulee* carte, console_carte* console, module_emule* module);
    // The boards followed, in that order.
    const std::vector<poste_suivi>& postes() const { return postes_; }

    // Bytes `carte` sent on a real serial line at `bauds`, read off it now.
    void octets_ligne(std::string_view carte, std::string_view octets, int bauds);
    // Words of the run itself ("simulation", "fin", "programme central termine"), at `quand`.
    void noter(instant quand, std::string_view qui, std::string_view quoi, std::string_view texte);
    // What the consoles printed without a line end yet goes out as it is.
    void vider_consoles();
    // The end: every view completes its rendering.
    void terminer(instant fin);

private:
    struct ligne_en_cours {
        std::string nom;
        canal_console canal;
        std::string texte;
        instant debut = 0;
    };
    struct emission {
        ligne_serie ligne;
        int bauds = 0;  // as the program opened the port
    };

    void suivre(const std::string& nom, carte_simulee& carte);
    void suivre(const std::string& nom, module_emule& module);
    void suivre(const std::string& nom, console_carte& console);
    void diffuser(const evenement_installation& e);
    void console_ligne(ligne_en_cours& ligne, bool fin_ligne);

    const ordonnanceur& temps_;
    std::vector<std::unique_ptr<vue_installation>> vues_;
    std::vector<poste_suivi> postes_;
    std::vector<std::shared_ptr<ligne_en_cours>> lignes_;
    std::map<std::string, emission, std::less<>> emissions_;
    bool termine_ = false;
};
