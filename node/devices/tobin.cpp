#include "node/devices/tobin.h"

#include <algorithm>
#include <climits>

void tobin(int valeur, int nombre, int bits[]) {
    constexpr int dernier_bit = static_cast<int>(sizeof(int) * CHAR_BIT) - 1;
    for (int i = 0; i < nombre; ++i) {
        bits[i] = (valeur >> std::min(i, dernier_bit)) & 1;
    }
}
