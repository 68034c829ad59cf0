// A device on a simulated I2C bus, answering at the register level.
#pragma once

class peripherique_i2c {
public:
    virtual ~peripherique_i2c() = default;

    // 0..255, or -1 when the device does not acknowledge (no such register).
    virtual int lire_octet(int registre) = 0;

    // The device's first byte in bits 0..7, its second in bits 8..15; -1 on no acknowledge.
    // By default the register pointer moves on by one between the two bytes.
    virtual int lire_mot(int registre) {
        const int premier = lire_octet(registre);
        const int second = lire_octet(registre + 1);
        return premier < 0 || second < 0 ? -1 : premier | (second << 8);
    }

    // false when the device does not acknowledge.
    virtual bool ecrire_octet(int registre, int valeur) = 0;
};
