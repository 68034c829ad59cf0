// An emulated real-time clock chip: the seven BCD time registers 0x00-0x06.
#pragma once

#include <array>
#include <cstdint>

#include "board/simulee/peripherique_i2c.h"

class horloge_arretee : public peripherique_i2c {
public:
    static constexpr int nombre_registres = 7;
    using registres = std::array<std::uint8_t, nombre_registres>;

    int lire_octet(int registre) override;
    bool ecrire_octet(int registre, int valeur) override;

    const registres& contenu() const { return registres_; }
    void regler(const registres& contenu) { registres_ = contenu; }

private:
    registres registres_{};
};
