// A node program's start on its board, as the central program starts each attempt: the GPIO
// library, the clock chip, the sensor and the module's port, each failure reported with the
// central program's words; then the wake lines high and the data-mode line low.
#pragma once

#include <optional>

#include "board/poignee.h"

struct poste_ouvert {
    poignee horloge;
    poignee capteur;
    poignee serie;
};

// Nothing when a device cannot be opened (the message is printed on standard error).
std::optional<poste_ouvert> ouvrir_poste();
