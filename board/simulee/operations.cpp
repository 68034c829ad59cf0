// The board-layer operations of a simulated board: each call goes to the board selected by the
// calling program (carte_selectionnee).
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "board/simulee/carte_simulee.h"

namespace {
carte_simulee& carte() {
    carte_simulee* carte = carte_courante();
    if (carte == nullptr) {
        std::fputs("carte simulee : aucune carte choisie pour ce fil\n", stderr);
        std::abort();
    }
    return *carte;
}
}  // namespace

int wiringPiSetup() { return carte().wiringpi_setup(); }
void pinMode(int broche, int mode) { carte().pin_mode(broche, mode); }
void digitalWrite(int broche, int niveau) { carte().digital_write(broche, niveau); }
void delay(unsigned int millisecondes) { carte().pause(millisecondes); }
unsigned int millis() { return static_cast<unsigned int>(carte().maintenant() / millisecondes(1)); }

int serialOpen(const char* peripherique, int baud) { return carte().serial_open(peripherique, baud); }
void serialClose(int serie) { carte().serial_close(serie); }
void serialPuts(int serie, const char* texte) { carte().serial_puts(serie, texte); }
int serialGetchar(int serie) { return carte().serial_getchar(serie); }
void serialFlush(int serie) { carte().serial_flush(serie); }

int wiringPiI2CSetup(int adresse) { return carte().i2c_setup(adresse); }
int wiringPiI2CReadReg8(int poignee, int registre) { return carte().i2c_read_reg8(poignee, registre); }
int wiringPiI2CReadReg16(int poignee, int registre) { return carte().i2c_read_reg16(poignee, registre); }
int wiringPiI2CWriteReg8(int poignee, int registre, int valeur) {
    return carte().i2c_write_reg8(poignee, registre, valeur);
}
void liberation_i2c(int poignee) { carte().i2c_close(poignee); }

std::time_t heure_systeme() { return carte().heure_systeme(); }
