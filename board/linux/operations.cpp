// The board-layer operations on a Raspberry Pi, through the Linux kernel's interfaces.
#include <ctime>
#include <string_view>

#include "board/board.h"
#include "board/linux/gpio.h"
#include "board/linux/i2c.h"
#include "board/linux/serie.h"
#include "board/linux/temps.h"

int wiringPiSetup() { return gpio::preparer(); }
void pinMode(int broche, int mode) { gpio::choisir_mode(broche, mode); }
void digitalWrite(int broche, int niveau) { gpio::ecrire(broche, niveau); }
void delay(unsigned int millisecondes) { temps::pause(millisecondes); }
unsigned int millis() { return temps::millis(); }

int serialOpen(const char* peripherique, int baud) { return serie::ouvrir(peripherique, baud); }
void serialClose(int poignee) { serie::fermer(poignee); }
void serialPuts(int poignee, const char* texte) {
    serie::ecrire(poignee, texte != nullptr ? std::string_view(texte) : std::string_view());
}
int serialGetchar(int poignee) { return serie::lire_octet(poignee); }
void serialFlush(int poignee) { serie::vider(poignee); }

int wiringPiI2CSetup(int adresse) { return i2c::ouvrir(adresse); }
int wiringPiI2CReadReg8(int poignee, int registre) { return i2c::lire_octet(poignee, registre); }
int wiringPiI2CReadReg16(int poignee, int registre) { return i2c::lire_mot(poignee, registre); }
int wiringPiI2CWriteReg8(int poignee, int registre, int valeur) {
    return i2c::ecrire_octet(poignee, registre, valeur);
}
void liberation_i2c(int poignee) { i2c::fermer(poignee); }

std::time_t heure_systeme() { return std::time(nullptr); }
