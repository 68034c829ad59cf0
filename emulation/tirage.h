// Random whole numbers drawn the same way on every machine and standard library: the engine's own
// output is fixed by the standard, the standard distributions are not.
#pragma once

#include <cstdint>
#include <random>

// A whole number in [0, n], every one as likely.
inline std::uint64_t tirage(std::mt19937& moteur, std::uint64_t n) {
    const auto mot = [&] {
        const std::uint64_t haut = static_cast<std::uint32_t>(moteur());
        const std::uint64_t bas = static_cast<std::uint32_t>(moteur());
        return haut << 32 | bas;
    };
    if (n == UINT64_MAX) {
        return mot();
    }
    const std::uint64_t etendue = n + 1;
    const std::uint64_t rebut = (0 - etendue) % etendue;  // 2^64 mod etendue: the uneven tail
    for (;;) {
        const std::uint64_t x = mot();
        if (x >= rebut) {
            return x % etendue;
        }
    }
}
