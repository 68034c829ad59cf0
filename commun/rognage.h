// The blanks around a configuration line's key and value: spaces, tabs, and the carriage return
// an editor on another system may leave at the end of a line.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr std::string_view blancs_configuration = " \t\r";

inline std::string_view rogner(std::string_view texte) {
    const std::size_t debut = texte.find_first_not_of(blancs_configuration);
    if (debut == std::string_view::npos) {
        return {};
    }
    const std::size_t fin = texte.find_last_not_of(blancs_configuration);
    return texte.substr(debut, fin - debut + 1);
}
