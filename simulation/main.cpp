// The central program on a simulated board whose module answers like a healthy peer nearby.
// It prints what the central program prints and exits with its status.
#include <cstdlib>
#include <memory>

#include "board/simulee/capteur_emule.h"
#include "board/simulee/carte_simulee.h"
#include "board/simulee/module_scripte.h"
#include "board/simulee/ordonnanceur_simple.h"
#include "board/simulee/puce_horloge.h"
#include "central/boucle_tentatives.h"

int main() {
    ordonnanceur_simple ordo;
    carte_simulee carte(ordo, "centrale");
    carte.brancher_i2c(0x68, std::make_shared<puce_horloge>());
    carte.brancher_i2c(0x48, std::make_shared<capteur_emule>(21.5));

    module_scripte module(carte);
    module.quand_recu("f\r", millisecondes(1), "AOK\r\n");
    module.quand_recu("f\r", millisecondes(30), "001EC0A1B2C3,0,-4F\r\n");
    module.quand_recu("x\r", millisecondes(1), "AOK\r\n");
    module.quand_recu("E,0,001EC0A1B2C3\r", millisecondes(1), "AOK\r\n");
    module.quand_recu("E,0,001EC0A1B2C3\r", millisecondes(40), "Connected\r\n");
    module.quand_recu("E,0,001EC0A1B2C3\r", millisecondes(60), "MLDP\r\n");
    module.quand_recu("E,0,001EC0A1B2C3\r", millisecondes(1070), "25.000000");

    const carte_selectionnee choisie(carte);
    const auto statut = boucle_tentatives();
    return statut.value_or(EXIT_FAILURE);
}
