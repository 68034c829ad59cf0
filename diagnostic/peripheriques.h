// What the programs use on the board, and where the system tells about it.
#pragma once

#include <array>
#include <string_view>

#include "board/linux/broches.h"
#include "board/linux/i2c.h"
#include "commun/textes_centrale.h"
#include "node/devices/adresses_i2c.h"
#include "diagnostic/messages.h"

// The module's UART. udev links /dev/serial0 to whichever UART the header's pins 8 and 10 carry:
// ttyAMA0 once the Bluetooth has let go of it, the mini UART ttyS0 otherwise.
inline constexpr std::string_view chemin_port = textes_centrale::port_module;
inline constexpr std::string_view nom_port = chemin_port.substr(5);  // after "/dev/"
inline constexpr std::string_view nom_alias_port = "serial0";
inline constexpr std::string_view chemin_alias_port = "/dev/serial0";

// The kernel's command line as it booted, and the file the firmware passes at the next boot:
// on the boot partition, mounted at /boot/firmware since Bookworm and at /boot before.
inline constexpr std::string_view ligne_noyau_courante = "/proc/cmdline";
inline constexpr std::array<std::string_view, 2> lignes_noyau_demarrage{
    "/boot/firmware/cmdline.txt",
    "/boot/cmdline.txt",
};
inline constexpr std::string_view mot_console = "console=";
inline constexpr std::string_view prefixe_dev = "/dev/";

// A UART given to the Bluetooth driver through serdev is no tty at all: the kernel makes a
// device on the serial bus instead of the ttyAMA0 class device.
inline constexpr std::string_view classe_port = "/sys/class/tty/ttyAMA0";
inline constexpr std::string_view port_serdev = "/sys/bus/serial/devices/serial0-0";
// The older way, hciuart.service: a program opens the port, sets line discipline N_HCI and
// stays, holding it. The discipline cannot be read without opening the port; that program can
// be seen in /proc.
inline constexpr std::array<std::string_view, 2> attacheurs_bluetooth{"hciattach", "btattach"};

// The header's I2C bus is i2c::chemin_bus; sysfs shows the driver bound to one of its addresses
// ("/sys/bus/i2c/devices/1-0068/driver").
inline constexpr std::string_view peripheriques_i2c = "/sys/bus/i2c/devices/1-00";
inline constexpr std::string_view lien_pilote = "/driver";

struct puce_i2c {
    int adresse;
    std::string_view nom;
};
inline constexpr std::array<puce_i2c, 2> puces_i2c{{
    {adresse_i2c::horloge, message::horloge},
    {adresse_i2c::capteur, message::capteur},
}};
