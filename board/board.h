// The board's I/O operations: GPIO, millisecond pauses, the module's UART and the I2C bus.
//
// Every access of the system to the hardware goes through these functions. They carry the
// names and the results of the wiringPi library that the boards were first written against, so
// that the node code reads as it always has; the bodies are ours and come from a back end chosen
// at link time: the Linux kernel interfaces on a real Pi, or a simulated board in virtual time.
//
// What callers rely on:
// - wiringPiSetup: 0 on success, -1 with errno set; pins are then numbered as wiringPi does.
// - pinMode(pin, 1) makes the pin an output; digitalWrite(pin, 1/0) drives it high/low.
// - delay(ms) returns after at least that many milliseconds.
// - millis() counts milliseconds on a clock that never goes back (wrapping at 2^32, as wiringPi's).
// - serialOpen: a handle >= 0 for the port in raw mode, 8N1; negative with errno set.
// - serialGetchar: the next received byte as 0..255, or -1 when none arrives within the
//   port's ten-second read time-out.
// - serialPuts writes the characters before the terminator, in order.
// - serialFlush drops what was received and not read (and what is not yet sent).
// - wiringPiI2CSetup: a handle >= 0 whether or not a device answers at the address (a missing
//   device shows in the register operations only); negative on failure.
// - register reads: 0..255 (8-bit) or the word with the device's first byte in bits 0..7
//   (16-bit); -1 when the bus transfer fails.
#pragma once

#include <ctime>

// GPIO and time
int wiringPiSetup();
void pinMode(int broche, int mode);
void digitalWrite(int broche, int niveau);
void delay(unsigned int millisecondes);
unsigned int millis();

// Module UART
int serialOpen(const char* peripherique, int baud);
void serialClose(int serie);
void serialPuts(int serie, const char* texte);
int serialGetchar(int serie);
void serialFlush(int serie);

// I2C bus
int wiringPiI2CSetup(int adresse);
int wiringPiI2CReadReg8(int poignee, int registre);
int wiringPiI2CReadReg16(int poignee, int registre);
int wiringPiI2CWriteReg8(int poignee, int registre, int valeur);

// Beyond the wiringPi set: give back an I2C handle, so that an attempt that starts over does not
// keep the handles of the one before it.
void liberation_i2c(int poignee);

// Beyond the wiringPi set: the wall clock, so that a simulated board can give a virtual one.
std::time_t heure_systeme();

// Pin modes and levels as the callers pass them.
inline constexpr int mode_sortie = 1;
inline constexpr int niveau_haut = 1;
inline constexpr int niveau_bas = 0;
