// Where bytes read from a module or the journal meet the encoders: which of them are UTF-8 text.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the valid UTF-8 sequence at the start of `octets`, 0 when there is none: a byte
// that starts no sequence, a sequence cut short, an overlong form, a surrogate (U+D800-U+DFFF)
// or a point beyond U+10FFFF, which strict readers (Python's, a browser's XML parser) refuse.
std::size_t sequence_utf8(std::string_view octets);
