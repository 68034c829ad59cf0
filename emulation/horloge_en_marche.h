// An emulated real-time clock chip that keeps time: the seven BCD time registers 0x00-0x06 of
// horloge_arretee, counting seconds in virtual time from what was last written.
//
// As on the chip, writing the seconds register restarts the one-second divider, so the next tick
// comes one second after that write. Each tick carries in BCD through minutes, hours (24-hour
// form), day of the month (month lengths and leap years of the century held in register 6),
// month and year; the weekday register steps 1 to 7 with each new day.
#pragma once

#include <array>
#include <cstdint>

#include "board/simulee/ordonnanceur.h"
#include "board/simulee/peripherique_i2c.h"

class horloge_en_marche : public peripherique_i2c {
public:
    static constexpr int nombre_registres = 7;
    using registres = std::array<std::uint8_t, nombre_registres>;

    explicit horloge_en_marche(const ordonnanceur& temps, const registres& depart = {});

    int lire_octet(int registre) override;
    bool ecrire_octet(int registre, int valeur) override;

    // The registers as the chip shows them now.
    registres contenu();

private:
    void rattraper();  // applies the ticks due since the last look

    const ordonnanceur& temps_;
    registres registres_;
    instant prochaine_seconde_;
};
