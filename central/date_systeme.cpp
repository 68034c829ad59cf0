#include "central/date_systeme.h"

#include <ctime>

#include "board/board.h"

std::string date_systeme() {
    const std::time_t maintenant = heure_systeme();
    const char* date = std::ctime(&maintenant);  // null only for a year ctime cannot write
    return date != nullptr ? date : "";
}
