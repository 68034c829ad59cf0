// What sits at the other end of a simulated board's UART and GPIO lines: the Bluetooth module,
// scripted or emulated. It hears what the board sends and sees its lines change; it answers
// through carte_simulee::livrer.
#pragma once

#include <string_view>

class module_serie {
public:
    virtual ~module_serie() = default;

    // The program wrote these bytes to the port, now.
    virtual void recu(std::string_view octets) = 0;

    // The program drove one of the board's output lines.
    virtual void ligne(int /*broche*/, int /*niveau*/) {}
};
