// Writing to and reading from the module's port.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One serialPuts of the text. Like every text sent to the module it goes as a C string: a zero
// byte inside ends what is sent.
void envoyer(int serie, std::string_view texte);

// Reads `nombre` bytes one by one. A read that times out is kept as the byte 0xFF, so the result
// always holds `nombre` bytes, zero bytes included.
std::string lire_octets(int serie, std::size_t nombre);

// The text as a C string would hold it: everything before the first zero byte.
std::string jusqu_au_zero(const std::string& octets);
