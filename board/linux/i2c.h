// The I2C devices on the header's bus, through the kernel's i2c-dev interface. Handles are the
// descriptor numbers of /dev/i2c-1, one per device address.
//
// Every function returns -1 with errno set on failure; errno is EBADF for a handle that is not
// an open I2C device.
#pragma once

namespace i2c {

// Bus 1 is the one on header pins 3 (SDA) and 5 (SCL) of every 40-pin Pi; bus 0 is kept for
// the HAT identification EEPROM.
inline constexpr const char* chemin_bus = "/dev/i2c-1";

int ouvrir(int adresse);
int fermer(int poignee);
int lire_octet(int poignee, int registre);  // 0..255
int lire_mot(int poignee, int registre);    // the device's first byte in bits 0..7
int ecrire_octet(int poignee, int registre, int valeur);

}  // namespace i2c
