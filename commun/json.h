// A JSON string, for quento-releves --json and quento-publication's payloads: the same run reads
// the same in both.
#pragma once

#include <string>
#include <string_view>

// A JSON string of any bytes, quotes included. Valid UTF-8 is kept as it is; `"` and `\` are
// escaped, tab, line feed and carriage return are \t, \n and \r, every other control byte (and
// DEL) \u00XX; a byte that is not UTF-8 becomes \u00XX too, its Latin-1 reading (a silent
// peer's 0xFF is "\u00ff", ÿ), so that it stays visible and the JSON stays valid, as Home
// Assistant and a strict parser want it.
std::string chaine_json(std::string_view octets);
