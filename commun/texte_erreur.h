// What a system error means, in French, for the messages of the programs that write files.
#pragma once

#include <string>

// "plus de place sur le périphérique" for ENOSPC: the C library's own text, in English, for the
// rare ones.
std::string texte_erreur(int numero);
