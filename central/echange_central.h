// The central's exchange once its clock is set: connect, take the payload, print the result.
#pragma once

#include <string>

#include "node/quento.h"

enum class issue_echange {
    probleme_connexion,  // no usable peer address: the attempt starts over
    echange_termine,     // the result line is printed
};

issue_echange echange_central(Quento& quento, int serie, const std::string& date);
