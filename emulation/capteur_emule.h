// An emulated temperature sensor: register 0 holds the reading as a 13-bit two's-complement
// number of sixteenths of a degree, sent high byte first: byte 0 carries reading bits 12-5,
// the top five bits of byte 1 carry reading bits 4-0.
#pragma once

#include "board/simulee/peripherique_i2c.h"

class capteur_emule : public peripherique_i2c {
public:
    explicit capteur_emule(double degres = 25.0) { regler_temperature(degres); }

    // Rounded to the nearest sixteenth, held within what 13 bits can say.
    void regler_temperature(double degres);
    // The raw 13-bit reading, for cases that need a bit pattern no temperature gives.
    void regler_lecture(int lecture_13_bits) { lecture_ = lecture_13_bits & 0x1FFF; }

    int lire_octet(int registre) override;
    int lire_mot(int registre) override;
    bool ecrire_octet(int registre, int valeur) override;

private:
    int lecture_ = 0;  // 13 bits, two's complement
};
