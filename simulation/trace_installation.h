// A timeline of both boards for a person to read: one line per thing that happened, with its
// virtual time and its board. What each program did on its board (lines driven, bytes sent and
// read, pauses, registers written), what each module printed or did on the radio, and what each
// program printed on its console, line by line.
//
//    3.600000 s  centrale      envoi              [5] "f\r"
//    3.600174 s  centrale      module emet        "AOK\r\n"
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "board/simulee/carte_simulee.h"
#include "board/simulee/ordonnanceur.h"
#include "simulation/console_carte.h"
#include "simulation/module_emule.h"

class trace_installation {
public:
    trace_installation(std::ostream& sortie, const ordonnanceur& temps);
    ~trace_installation();
    trace_installation(const trace_installation&) = delete;
    trace_installation& operator=(const trace_installation&) = delete;

    void suivre(const std::string& nom, carte_simulee& carte);
    void suivre(const std::string& nom, module_emule& module);
    void suivre(const std::string& nom, console_carte& console);

    void noter(std::string_view nom, std::string_view genre, std::string_view detail);
    void noter(instant quand, std::string_view nom, std::string_view genre, std::string_view detail);

    // Writes what the consoles printed without a line end yet.
    void terminer();

private:
    struct ligne_en_cours;

    std::ostream& sortie_;
    const ordonnanceur& temps_;
    std::vector<std::shared_ptr<ligne_en_cours>> lignes_;
};
