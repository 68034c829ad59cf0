// The board's I2C devices, by 7-bit address.
#pragma once

namespace adresse_i2c {
inline constexpr int horloge = 0x68;  // real-time clock chip
inline constexpr int capteur = 0x48;  // temperature sensor
}  // namespace adresse_i2c
