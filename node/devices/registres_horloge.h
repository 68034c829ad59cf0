// Register map of the real-time clock chip (I2C 0x68). One byte each, BCD unless noted.
#pragma once

namespace registre_horloge {
inline constexpr int secondes = 0x00;      // 00-59 (60 on a leap second)
inline constexpr int minutes = 0x01;       // 00-59
inline constexpr int heures = 0x02;        // 00-23: bits 0-3 units, bit 4 ten, bit 5 twenty
inline constexpr int jour_semaine = 0x03;  // 1 (Monday) - 7 (Sunday), plain number
inline constexpr int jour = 0x04;          // 01-31
inline constexpr int mois = 0x05;          // 01-12
inline constexpr int annee = 0x06;         // 00-99, year within the century
inline constexpr int nombre = 7;
}  // namespace registre_horloge

namespace bit_heures {
inline constexpr int dix = 4;
inline constexpr int vingt = 5;
}  // namespace bit_heures

constexpr int bcd_depuis_decimal(int valeur) { return (valeur / 10) * 16 + valeur % 10; }

// The whole upper nibble counts as the tens digit, whatever the chip keeps in its top bits.
constexpr int decimal_depuis_bcd(int octet) { return (octet >> 4) * 10 + (octet & 0x0F); }
