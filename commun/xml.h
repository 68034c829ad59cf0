// Text put into the pictures' SVG (the simulation's timeline, the readings' graph).
#pragma once

#include <string>
#include <string_view>

// Text for an XML element or a quoted attribute: `&`, `<`, `>` and `"` become entities, valid
// UTF-8, tab, line feed and carriage return stay. What XML 1.0 allows nowhere, not even as a
// reference (another control byte, U+FFFE, U+FFFF), and a byte that is not UTF-8 become U+FFFD
// (�): a viewer refuses the whole document otherwise.
std::string texte_xml(std::string_view texte);
