// Waiting for a text from the module, but not for ever: where a peer may never answer and the
// run must go on with the next one.
#pragma once

#include <string_view>

// True once `texte` has come in, its bytes one after the other; false when `duree_ms` passed
// first. The clock is looked at between two reads, so the wait may go past `duree_ms` by one
// read time-out of the port when the line falls silent. A read time-out breaks a match begun.
bool attendre_au_plus(int serie, std::string_view texte, unsigned duree_ms);
