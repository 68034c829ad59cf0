// A module that follows a script: bytes that arrive at given virtual times, and answers to texts
// the program sends. What a test needs to put a module's exact bytes at exact times.
#pragma once

#include <string>
#include <vector>

#include "board/simulee/carte_simulee.h"
#include "board/simulee/module_serie.h"

class module_scripte final : public module_serie {
public:
    explicit module_scripte(carte_simulee& carte);
    ~module_scripte() override;
    module_scripte(const module_scripte&) = delete;
    module_scripte& operator=(const module_scripte&) = delete;

    // `octets` reach the board's port at `quand`, `espacement` apart.
    void a(instant quand, std::string octets, instant espacement = 0);

    // Whenever the program sends a text that starts with `debut`, `octets` reach the board
    // `delai` later. Every rule that matches answers; `fois` bounds how often one does
    // (0: no bound).
    void quand_recu(std::string debut, instant delai, std::string octets, unsigned fois = 0);

    void recu(std::string_view octets) override;

private:
    struct regle {
        std::string debut;
        instant delai;
        std::string octets;
        unsigned restantes;  // 0: no bound
        bool epuisee = false;
    };

    carte_simulee& carte_;
    std::vector<regle> regles_;
};
