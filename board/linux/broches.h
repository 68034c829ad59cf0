// wiringPi pin numbers to the Broadcom GPIO numbers of the SoC, for boards of revision 2 and
// later (every Pi with a 40-pin header, and the 26-pin Model B rev 2).
//
// On the three pin controllers this back end drives (BCM2835/6/7, BCM2711, RP1), GPIO n of the
// Broadcom numbering is line n of the chip.
#pragma once

#include <array>
#include <optional>

struct broche_wiringpi {
    int bcm;            // GPIO number of the SoC, and line offset on the chip
    int connecteur;     // physical pin: on the main header, or on P5 where marked
    bool sur_p5;        // only on the P5 header of the 26-pin Model B rev 2
};

inline constexpr std::array<broche_wiringpi, 32> table_broches{{
    {17, 11, false},  //  0
    {18, 12, false},  //  1  PCM_CLK / PWM0
    {27, 13, false},  //  2  (GPIO 21 on rev 1 boards)
    {22, 15, false},  //  3
    {23, 16, false},  //  4
    {24, 18, false},  //  5
    {25, 22, false},  //  6
    {4, 7, false},    //  7  GPCLK0
    {2, 3, false},    //  8  SDA1
    {3, 5, false},    //  9  SCL1
    {8, 24, false},   // 10  SPI CE0
    {7, 26, false},   // 11  SPI CE1
    {10, 19, false},  // 12  SPI MOSI
    {9, 21, false},   // 13  SPI MISO
    {11, 23, false},  // 14  SPI SCLK
    {14, 8, false},   // 15  UART TXD
    {15, 10, false},  // 16  UART RXD
    {28, 3, true},    // 17  P5 pin 3
    {29, 4, true},    // 18  P5 pin 4
    {30, 5, true},    // 19  P5 pin 5
    {31, 6, true},    // 20  P5 pin 6
    {5, 29, false},   // 21
    {6, 31, false},   // 22
    {13, 33, false},  // 23  PWM1
    {19, 35, false},  // 24
    {26, 37, false},  // 25
    {12, 32, false},  // 26  PWM0
    {16, 36, false},  // 27
    {20, 38, false},  // 28
    {21, 40, false},  // 29
    {0, 27, false},   // 30  ID_SD (HAT EEPROM)
    {1, 28, false},   // 31  ID_SC (HAT EEPROM)
}};

constexpr std::optional<broche_wiringpi> broche(int numero) {
    if (numero < 0 || numero >= static_cast<int>(table_broches.size())) {
        return std::nullopt;
    }
    return table_broches[static_cast<std::size_t>(numero)];
}
