// The neighbours of a crowded flat: other Bluetooth devices in range of the central's module that
// advertise, a television, phones, a beacon, a watch. None of them is a module of the
// installation and none opens MLDP; some are heard before the peer, some accept a link, some
// cannot be linked to at all (a beacon, or a random address that "E,0,..." never reaches).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/simulee/temps_virtuel.h"
#include "emulation/radio_emulee.h"

struct genre_voisin {
    std::string_view nom;            // what it is, as the views name it
    std::string_view debut_adresse;  // its address's first 8 hexadecimal digits (made up); the last 4 number it
    bool adresse_aleatoire;          // a random (private) address, as phones and watches have
    int signal_dbm;                  // how strongly the central's module hears it
    instant decouverte;              // without advertising events: how long a scan takes to hear it
    instant intervalle;              // with them: its advertising interval,
    instant decalage;                // and its first event after the run starts, without a seed
    bool accepte_liaison;            // connectable: it takes a link, then never opens MLDP
    std::string_view nom_annonce;    // the name it advertises, if any
    std::string_view services;       // the UUID of the service it advertises, if any
};

// The peer is heard 30 ms into a scan, advertising every 100 ms: the first, third and fifth kinds
// come before it without advertising events, the phone's 30 ms interval nearly always with them.
// The N neighbours of a run are these kinds in turn.
inline constexpr std::array<genre_voisin, 6> genres_voisins{{
    {"téléviseur", "5C497D00", false, -72, millisecondes(25), millisecondes(100), millisecondes(37), true, "", ""},
    {"téléphone", "6D2E91B0", true, -58, millisecondes(45), millisecondes(30), millisecondes(11), true, "", ""},
    {"balise", "E4B8A300", false, -91, millisecondes(20), millisecondes(350), millisecondes(80), false, "", "FEAA"},
    {"montre", "7A1C44D0", true, -85, millisecondes(70), millisecondes(1000), millisecondes(420), true, "Montre Leo",
     "180D"},
    {"ampoule", "0C8B9500", false, -77, millisecondes(28), millisecondes(200), millisecondes(150), true, "", "FE0F"},
    {"enceinte", "3F60E200", false, -66, millisecondes(55), millisecondes(500), millisecondes(260), true,
     "Enceinte salon", ""},
}};

inline constexpr unsigned voisins_max = 100;

// One neighbour on the radio: it advertises from the start of the run, takes a link if it is
// connectable, and advertises again once the link ends.
class voisin final : public abonne_radio {
public:
    // The `numero`-th neighbour (from 0) of kind `genres_voisins[numero % 6]`.
    voisin(radio_emulee& radio, unsigned numero);
    voisin(const voisin&) = delete;
    voisin& operator=(const voisin&) = delete;

    const std::string& adresse() const override { return adresse_; }
    int signal() const override { return genre_.signal_dbm; }
    bool disponible() const override { return true; }
    bool mldp() const override { return false; }
    bool ligne_donnees_haute() const override { return false; }
    bool adresse_aleatoire() const override { return genre_.adresse_aleatoire; }
    bool accepte_liaison() const override { return genre_.accepte_liaison; }
    std::string_view genre() const override { return genre_.nom; }
    std::string_view nom_annonce() const override { return genre_.nom_annonce; }
    std::string_view services_annonces() const override { return genre_.services; }

    void pair_entendu(const abonne_radio&) override {}
    void lie(const abonne_radio&) override {}
    void delie(bool) override;
    void canal_ouvert() override {}
    void canal_ferme() override {}
    void donnees(std::string_view) override {}

private:
    radio_emulee& radio_;
    const genre_voisin& genre_;
    std::string adresse_;
};

// The neighbours of a run, added to the radio after the installation's modules.
class voisinage {
public:
    voisinage(radio_emulee& radio, unsigned nombre);
    const std::vector<std::unique_ptr<voisin>>& voisins() const { return voisins_; }

private:
    std::vector<std::unique_ptr<voisin>> voisins_;
};
