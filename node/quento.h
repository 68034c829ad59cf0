// The node's operations, central and peripheral roles alike.
//
// Quento holds no state: every operation receives the handles it needs (the module's serial
// handle, an I2C handle) as plain integers opened by its caller, takes texts by value and returns
// texts by value. Progress messages go to standard output, one per line.
#pragma once

#include <string>

class Quento {
public:
    // Module set-up and link (node/link/)
    int initialisation_centrale(int serie);
    int initialisation_p(int serie);
    std::string connexion_centrale(int serie);
    int connexion_p(int serie);
    void deconnexion_p(int serie);

    // Payload exchange (node/link/)
    std::string recevoir_data(int serie, std::string date);
    void envoie_data(int serie, std::string charge);

    // Date transfer (node/link/)
    void synchronisation_C(int serie, std::string date);
    std::string synchronisation_P(int serie, int horloge);

    // Clock chip and sensor (node/devices/)
    void ecriture_RTC(int horloge, std::string date);
    std::string recup_date(int horloge);
    std::string recup_temp(int capteur);
};
