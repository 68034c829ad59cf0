// The peers as the central's configuration names them: a name beside an address in what the
// program prints, and --pair written as a name or as an address in any of its forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commun/configuration_centrale.h"

class pairs_nommes {
public:
    pairs_nommes() = default;
    explicit pairs_nommes(configuration_centrale configuration) : configuration_(std::move(configuration)) {}

    // "001EC0A1B2C3 (salon)", or the address alone when the configuration does not name it.
    std::string affiche(std::string_view adresse) const;
    // The address --pair means: an address in any accepted form, or the name of a listed peer.
    std::optional<std::string> adresse_de(std::string_view texte) const;
    // The peer's place in the configuration, past every listed peer when it is not listed.
    std::size_t rang(std::string_view adresse) const;

private:
    configuration_centrale configuration_;
};
