// A timeline of both boards for a person to read: one line per thing that happened, with its
// virtual time and its board. What each program did on its board (lines driven, bytes sent and
// read, pauses, registers written), what each module printed or did on the radio, and what each
// program printed on its console, line by line.
//
//    3.600000 s  centrale      envoi              [5] "f\r"
//    3.600174 s  centrale      module emet        "AOK\r\n"
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "vues/evenement.h"

class trace_installation final : public vue_installation {
public:
    explicit trace_installation(std::ostream& sortie) : sortie_(sortie) {}

    void recevoir(const evenement_installation& e) override;
    void terminer(instant fin) override;

    // The last line of a trace cut at `taille` bytes.
    static std::string ligne_coupure(std::uint64_t taille);

private:
    void ligne(instant quand, std::string_view nom, std::string_view genre, std::string_view detail);

    std::ostream& sortie_;
};

// A console line as a person reads it: UTF-8 text as it is (the messages are French), control
// characters and bytes that are no UTF-8 escaped as litteral() does.
std::string lisible(std::string_view texte);
