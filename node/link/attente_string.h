// Waiting for a text from the module on its serial port.
#pragma once

#include <string>

// Reads the port until the first character of `attendu` shows up (other bytes are dropped), then
// checks the characters after it one read each. 0 when the whole text arrived in a row; -1 as soon
// as a read times out or a character differs (that character is consumed, not taken as the start
// of a new match). An empty text is seen at once.
int attente_string(int serie, std::string attendu);

// Calls attente_string with a fresh copy of `attendu` until it is seen; no limit, no pause.
void attendre_jusqu_a_voir(int serie, const std::string& attendu);
