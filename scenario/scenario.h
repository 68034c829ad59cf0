// What a run of the simulated installation is made of: the peer, the central board's faults,
// the exchange and the bounds of the run.
#pragma once

#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>

#include "board/simulee/temps_virtuel.h"
#include "commun/configuration_centrale.h"
#include "emulation/temps_liaison.h"

// A house's peripheral boards in one run: as many as the central reads in one.
inline constexpr std::size_t peripheriques_max = pairs_max;

enum class panne_centrale {
    aucune,
    horloge,   // the clock chip's I2C handle cannot be opened
    capteur,   // the sensor's I2C handle cannot be opened
    wiringpi,  // the GPIO library cannot be set up
    port,      // the module's serial port cannot be opened
};

enum class echange_installation {
    donnees,          // the central program: the peer's payload and the result line
    synchronisation,  // the date transfer from the central to the peer
};

struct scenario {
    // --- The peer: a peripheral board in range, its program started after a delay ---
    bool pair_present = true;
    bool pair_muet = false;  // connects and enters data mode, never sends its payload
    std::string adresse_pair = "001EC0A1B2C3";
    bool adresse_pair_donnee = false;  // by "--adresse": it wins over the configuration's first peer
    int signal_pair = -79;  // dBm, as the central's module hears it: "-4F"
    double temperature_pair = 21.5;
    instant retard_pair = 0;
    // Peripheral boards in range, the peer first: each the peer's program on a board of its own
    // (scenario/peripheriques.h says how the others differ from it).
    std::size_t peripheriques = 1;
    // The central's configuration, as "--config" read it: handed to the central program, and the
    // peripheral boards take its peers' addresses in order.
    std::optional<configuration_centrale> configuration;
    std::string fichier_configuration;

    // --- The central board ---
    bool module_central = true;  // false: nothing on the central's serial port
    panne_centrale panne = panne_centrale::aucune;
    echange_installation echange = echange_installation::donnees;

    // --- Bounds: the run ends at the first one reached ---
    std::optional<std::uint64_t> limite_tentatives;  // attempts of the central program
    instant duree_max = secondes(3600);               // virtual time

    // --- The radio: how long the central's module takes to hear the peer advertise, and a seed
    // for random jitter on that and on the radio's latencies (none without one) ---
    instant decouverte = temps_liaison::decouverte;
    std::optional<std::uint32_t> graine;
    // Advertisers heard only at their advertising events, the peer every this long (nothing: a
    // scan hears it `decouverte` after it starts).
    std::optional<instant> intervalle_annonce;
    instant etablissement = temps_liaison::etablissement;  // "E,0,..." until the link is up
    instant latence = temps_liaison::latence_radio;        // data mode, one module to the other

    // --- The neighbours: other devices in range that advertise (phones, a TV, beacons...) ---
    unsigned voisins = 0;

    // --- The modules ---
    bool cts_flottant = false;     // the central's module's CTS input floats: silent once its flow control is on
    bool reveil_materiel = false;  // the hardware wake line counts: the module sleeps only when both lines are low
    instant redemarrage = temps_liaison::redemarrage;  // "Reboot" ... "CMD"

    // Journals and consoles kept in memory (off for long runs: the trace still sees everything).
    bool conserver = true;
};
