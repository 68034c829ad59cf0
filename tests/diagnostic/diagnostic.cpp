// The board check's report on a prepared Pi 4: healthy, then wrong in one way per case, every
// line compared and the exit status.
#include "diagnostic/diagnostic.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "tests/diagnostic/carte_preparee.h"

namespace {

// The report's lines, in order.
enum ligne : std::size_t {
    port_present,
    port_bluetooth,
    port_console,
    port_acces,
    port_processus,
    bus_present,
    bus_acces,
    horloge_pilote,
    horloge_reponse,
    capteur_pilote,
    capteur_reponse,
    puce,
    gpio17,
    gpio22,
    gpio27,
    groupes,
    bilan,
};

const std::vector<std::string> rapport_sain{
    "ok      /dev/ttyAMA0 : présent",
    "ok      /dev/ttyAMA0 : pas pris par le Bluetooth de la carte",
    "ok      /dev/ttyAMA0 : n'est pas la console du noyau",
    "ok      /dev/ttyAMA0 : accessible en lecture et en écriture",
    "ok      /dev/ttyAMA0 : ouvert par aucun de vos processus (ceux des autres utilisateurs ne se voient qu'en root)",
    "ok      /dev/i2c-1 : présent",
    "ok      /dev/i2c-1 : accessible en lecture et en écriture",
    "ok      I2C 0x68, puce d'horloge : aucun pilote du noyau sur l'adresse",
    "ok      I2C 0x68, puce d'horloge : répond",
    "ok      I2C 0x48, capteur de température : aucun pilote du noyau sur l'adresse",
    "ok      I2C 0x48, capteur de température : répond",
    "ok      puce GPIO : /dev/gpiochip0 (pinctrl-bcm2711), reconnue à sa ligne GPIO17",
    "ok      GPIO 17, broche 11 (réveil du module) : libre",
    "ok      GPIO 22, broche 15 (réveil matériel du module) : libre",
    "ok      GPIO 27, broche 13 (mode commande/données du module) : libre",
    "ok      groupes : membre de dialout, i2c, gpio",
    "Bilan : tout est en ordre (16 vérifications).",
};

std::vector<std::string> lignes(const std::string& texte) {
    std::vector<std::string> resultat;
    std::istringstream flux(texte);
    for (std::string ligne; std::getline(flux, ligne);) {
        resultat.push_back(ligne);
    }
    return resultat;
}

// The lines that differ from the healthy report.
using changements = std::vector<std::pair<ligne, std::string>>;

changements ensemble(std::initializer_list<changements> parties) {
    changements tous;
    for (const changements& partie : parties) {
        tous.insert(tous.end(), partie.begin(), partie.end());
    }
    return tous;
}

struct cas {
    const char* nom;
    std::function<void(carte_preparee&)> preparer;
    changements changees;
    int statut;
};

// What an earlier failure leaves unchecked.
const changements port_sans_suite{
    {port_acces, "sauté   /dev/ttyAMA0 : accès non vérifié"},
    {port_processus, "sauté   /dev/ttyAMA0 : processus non vérifiés"},
};
const changements puces_i2c_sautees{
    {horloge_pilote, "sauté   I2C 0x68, puce d'horloge : pilote non vérifié"},
    {horloge_reponse, "sauté   I2C 0x68, puce d'horloge : réponse non vérifiée"},
    {capteur_pilote, "sauté   I2C 0x48, capteur de température : pilote non vérifié"},
    {capteur_reponse, "sauté   I2C 0x48, capteur de température : réponse non vérifiée"},
};
const changements lignes_gpio_sautees{
    {gpio17, "sauté   GPIO 17, broche 11 (réveil du module) : état non vérifié"},
    {gpio22, "sauté   GPIO 22, broche 15 (réveil matériel du module) : état non vérifié"},
    {gpio27, "sauté   GPIO 27, broche 13 (mode commande/données du module) : état non vérifié"},
};

const std::vector<cas> cas_carte{
    // The serial port.
    {"no /dev/ttyAMA0: the UART is not enabled",
     [](carte_preparee& c) { c.retirer("/dev/ttyAMA0"); },
     ensemble({
         changements{{port_present, "ÉCHEC   /dev/ttyAMA0 : absent (UART non activé : enable_uart=1 dans config.txt)"}},
         port_sans_suite,
         changements{{groupes, "ok      groupes : membre de i2c, gpio"},
                     {bilan, "Bilan : 1 échec sur 16 vérifications."}}}),
     1},
    {"/dev/ttyAMA0 is not a character device",
     [](carte_preparee& c) {
         c.retirer("/dev/ttyAMA0");
         c.fichier("/dev/ttyAMA0", {}, carte_preparee::gid_dialout);
     },
     ensemble({
         changements{{port_present, "ÉCHEC   /dev/ttyAMA0 : n'est pas un périphérique de caractères"}},
         port_sans_suite,
         changements{{bilan, "Bilan : 1 échec sur 16 vérifications."}}}),
     1},
    {"/dev/ttyAMA0 lets only its owner in",
     [](carte_preparee& c) { c.droits("/dev/ttyAMA0", 0600); },
     {{port_acces, "ÉCHEC   /dev/ttyAMA0 : pas accessible en lecture et en écriture : Permission denied"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    {"console on serial0 in cmdline.txt, which the firmware made ttyAMA0 at boot",
     [](carte_preparee& c) {
         c.fichier("/boot/firmware/cmdline.txt", "console=serial0,115200 console=tty1 root=PARTUUID=4e639091-02 rootwait\n");
         c.fichier("/proc/cmdline", "8250.nr_uarts=0 console=ttyAMA0,115200 console=tty1 root=PARTUUID=4e639091-02 rootwait\n");
     },
     {{port_console, "ÉCHEC   /dev/ttyAMA0 : console du noyau (console=serial0,115200 dans "
                     "/boot/firmware/cmdline.txt) : retirer ce mot, puis redémarrer"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    {"console taken out of cmdline.txt, not rebooted since",
     [](carte_preparee& c) { c.fichier("/proc/cmdline", "console=ttyAMA0,115200 console=tty1 rootwait\n"); },
     {{port_console, "ÉCHEC   /dev/ttyAMA0 : console du noyau jusqu'au prochain démarrage "
                     "(console=ttyAMA0,115200 dans /proc/cmdline) : redémarrer"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    {"console put into /boot/cmdline.txt of an older system, not rebooted since",
     [](carte_preparee& c) {
         c.retirer("/boot/firmware");
         c.fichier("/boot/cmdline.txt", "console=serial0,115200 console=tty1 rootwait\n");
     },
     {{port_console, "ÉCHEC   /dev/ttyAMA0 : console du noyau au prochain démarrage "
                     "(console=serial0,115200 dans /boot/cmdline.txt) : retirer ce mot"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    {"console=serial0 with no /dev/serial0 to tell which UART it is: counted as this one",
     [](carte_preparee& c) {
         c.retirer("/dev/serial0");
         c.fichier("/boot/firmware/cmdline.txt", "console=serial0,115200 rootwait\n");
     },
     {{port_console, "ÉCHEC   /dev/ttyAMA0 : console du noyau au prochain démarrage "
                     "(console=serial0,115200 dans /boot/firmware/cmdline.txt) : retirer ce mot"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    {"console on serial0 where serial0 is the mini UART: not this port",
     [](carte_preparee& c) {
         c.lien("/dev/serial0", "ttyS0");
         c.fichier("/boot/firmware/cmdline.txt", "console=serial0,115200 rootwait\n");
         c.fichier("/proc/cmdline", "console=ttyS0,115200 rootwait\n");
     },
     {},
     0},
    {"console named by its /dev path",
     [](carte_preparee& c) {
         c.fichier("/boot/firmware/cmdline.txt", "console=/dev/ttyAMA0 rootwait\n");
         c.fichier("/proc/cmdline", "console=/dev/ttyAMA0 rootwait\n");
     },
     {{port_console, "ÉCHEC   /dev/ttyAMA0 : console du noyau (console=/dev/ttyAMA0 dans "
                     "/boot/firmware/cmdline.txt) : retirer ce mot, puis redémarrer"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    {"a word that only looks like the console",
     [](carte_preparee& c) { c.fichier("/proc/cmdline", "xconsole=ttyAMA0 console=ttyAMA01 console=tty1\n"); },
     {},
     0},
    {"held open by other processes, found by the device, not by the name",
     [](carte_preparee& c) {
         c.lien_vers_noeud("/dev/serial0", "/dev/ttyAMA0");
         c.processus(612, "agetty", "/dev/ttyAMA0");
         c.processus(1408, "minicom", "/dev/serial0");
     },
     {{port_processus, "ÉCHEC   /dev/ttyAMA0 : déjà ouvert par agetty (pid 612), minicom (pid 1408)"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    {"run from a console on the port: the check's own descriptors are not a holder",
     [](carte_preparee& c) {
         c.processus(612, "agetty", "/dev/ttyAMA0");
         c.processus(static_cast<int>(::getpid()), "quento-diagnost", "/dev/ttyAMA0");
     },
     {{port_processus, "ÉCHEC   /dev/ttyAMA0 : déjà ouvert par agetty (pid 612)"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    // The exclusive mode outlives the program that set it while another program has the port open
    // (quento-centrale killed by SIGKILL, say): every run is then refused with EBUSY.
    {"left in exclusive mode, held open by another program",
     [](carte_preparee& c) {
         c.processus(1408, "minicom", "/dev/ttyAMA0", "minicom -D /dev/ttyAMA0");
         c.noyau.exclusif[1408] = {true, 0};
     },
     {{port_processus, "ÉCHEC   /dev/ttyAMA0 : en mode exclusif, ouverture refusée (Device or resource busy) "
                       "tant que minicom (pid 1408 : minicom -D /dev/ttyAMA0) le tient ouvert"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    {"in exclusive mode, asked through the second holder when the first one may not be traced",
     [](carte_preparee& c) {
         c.lien_vers_noeud("/dev/serial0", "/dev/ttyAMA0");
         c.processus(612, "agetty", "/dev/ttyAMA0", "/sbin/agetty --keep-baud 115200 ttyAMA0 vt220");
         c.processus(1408, "python3", "/dev/serial0", "python3 /home/pi/lecteur.py");
         c.noyau.exclusif[612] = {std::nullopt, EPERM};
         c.noyau.exclusif[1408] = {true, 0};
     },
     {{port_processus, "ÉCHEC   /dev/ttyAMA0 : en mode exclusif, ouverture refusée (Device or resource busy) "
                       "tant que agetty (pid 612 : /sbin/agetty --keep-baud 115200 ttyAMA0 vt220), "
                       "python3 (pid 1408 : python3 /home/pi/lecteur.py) le tiennent ouvert"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    {"held open, its mode unknown when no holder may be traced: the holders all the same",
     [](carte_preparee& c) {
         c.processus(1408, "minicom", "/dev/ttyAMA0", "minicom -D /dev/ttyAMA0");
         c.noyau.exclusif[1408] = {std::nullopt, EPERM};
     },
     {{port_processus, "ÉCHEC   /dev/ttyAMA0 : déjà ouvert par minicom (pid 1408)"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    {"root sees every process, and needs no group",
     [](carte_preparee& c) { c.noyau.appelant = {0, {0}}; },
     {{port_processus, "ok      /dev/ttyAMA0 : ouvert par aucun autre processus"},
      {groupes, "ok      groupes : root, aucun n'est nécessaire"}},
     0},
    {"the Bluetooth has the UART through serdev: no tty at all",
     [](carte_preparee& c) {
         c.retirer("/dev/ttyAMA0");
         c.retirer("/sys/class/tty/ttyAMA0");
         c.dossier("/sys/bus/serial/devices/serial0-0");
     },
     ensemble({
         changements{{port_present, "ÉCHEC   /dev/ttyAMA0 : absent, le Bluetooth de la carte a pris le UART"},
                     {port_bluetooth, "ÉCHEC   /dev/ttyAMA0 : pris par le Bluetooth de la carte (dtoverlay=disable-bt dans config.txt)"}},
         port_sans_suite,
         changements{{groupes, "ok      groupes : membre de i2c, gpio"},
                     {bilan, "Bilan : 2 échecs sur 16 vérifications."}}}),
     1},
    {"a serdev device on another UART (a Pi 5's Bluetooth) leaves ttyAMA0 alone",
     [](carte_preparee& c) { c.dossier("/sys/bus/serial/devices/serial0-0"); },
     {},
     0},
    {"hciuart's hciattach holds the port",
     [](carte_preparee& c) { c.processus(480, "hciattach", "/dev/ttyAMA0"); },
     {{port_bluetooth, "ÉCHEC   /dev/ttyAMA0 : pris par le Bluetooth de la carte, hciattach (pid 480) "
                       "(sudo systemctl disable hciuart)"},
      {port_processus, "ÉCHEC   /dev/ttyAMA0 : déjà ouvert par hciattach (pid 480)"},
      {bilan, "Bilan : 2 échecs sur 16 vérifications."}},
     1},

    // The I2C bus.
    {"no /dev/i2c-1: I2C not enabled or i2c-dev not loaded",
     [](carte_preparee& c) { c.retirer("/dev/i2c-1"); },
     ensemble({
         changements{{bus_present, "ÉCHEC   /dev/i2c-1 : absent (dtparam=i2c_arm=on dans config.txt, i2c-dev dans /etc/modules)"},
                     {bus_acces, "sauté   /dev/i2c-1 : accès non vérifié"}},
         puces_i2c_sautees,
         changements{{groupes, "ok      groupes : membre de dialout, gpio"},
                     {bilan, "Bilan : 1 échec sur 16 vérifications."}}}),
     1},
    {"/dev/i2c-1 lets only its owner in",
     [](carte_preparee& c) { c.droits("/dev/i2c-1", 0600); },
     ensemble({
         changements{{bus_acces, "ÉCHEC   /dev/i2c-1 : pas accessible en lecture et en écriture : Permission denied"}},
         puces_i2c_sautees,
         changements{{bilan, "Bilan : 1 échec sur 16 vérifications."}}}),
     1},
    {"/dev/i2c-1 cannot be opened",
     [](carte_preparee& c) {
         c.retirer("/dev/i2c-1");
         c.dossier("/dev/i2c-1");
         c.groupe("/dev/i2c-1", carte_preparee::gid_i2c);
         c.droits("/dev/i2c-1", 0770);
     },
     ensemble({
         changements{{bus_acces, "ÉCHEC   /dev/i2c-1 : ne s'ouvre pas : Is a directory"}},
         puces_i2c_sautees,
         changements{{bilan, "Bilan : 1 échec sur 16 vérifications."}}}),
     1},
    {"the kernel's RTC driver has 0x68, named by sysfs, even with the bus missing",
     [](carte_preparee& c) {
         c.retirer("/dev/i2c-1");
         c.lien("/sys/bus/i2c/devices/1-0068/driver", "../../../../../../bus/i2c/drivers/rtc-ds1307");
     },
     {{bus_present, "ÉCHEC   /dev/i2c-1 : absent (dtparam=i2c_arm=on dans config.txt, i2c-dev dans /etc/modules)"},
      {bus_acces, "sauté   /dev/i2c-1 : accès non vérifié"},
      {horloge_pilote, "ÉCHEC   I2C 0x68, puce d'horloge : adresse prise par le pilote du noyau rtc-ds1307 "
                       "(retirer son dtoverlay de config.txt)"},
      {horloge_reponse, "sauté   I2C 0x68, puce d'horloge : réponse non vérifiée"},
      {capteur_pilote, "sauté   I2C 0x48, capteur de température : pilote non vérifié"},
      {capteur_reponse, "sauté   I2C 0x48, capteur de température : réponse non vérifiée"},
      {groupes, "ok      groupes : membre de dialout, gpio"},
      {bilan, "Bilan : 2 échecs sur 16 vérifications."}},
     1},
    {"a driver has 0x48: I2C_SLAVE refused with EBUSY, sysfs silent",
     [](carte_preparee& c) { c.noyau.refus_adresse[0x48] = EBUSY; },
     {{capteur_pilote, "ÉCHEC   I2C 0x48, capteur de température : adresse prise par un pilote du noyau "
                       "(retirer son dtoverlay de config.txt)"},
      {capteur_reponse, "sauté   I2C 0x48, capteur de température : réponse non vérifiée"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    {"a device declared at 0x48 without a driver bound does not count",
     [](carte_preparee& c) { c.dossier("/sys/bus/i2c/devices/1-0048"); },
     {},
     0},
    {"an address the adapter refuses",
     [](carte_preparee& c) { c.noyau.refus_adresse[0x68] = EINVAL; },
     {{horloge_pilote, "ÉCHEC   I2C 0x68, puce d'horloge : adresse refusée : Invalid argument"},
      {horloge_reponse, "sauté   I2C 0x68, puce d'horloge : réponse non vérifiée"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    {"nothing answers at 0x68",
     [](carte_preparee& c) { c.noyau.silences[0x68] = EREMOTEIO; },
     {{horloge_reponse, "ÉCHEC   I2C 0x68, puce d'horloge : ne répond pas (câblage, alimentation) : Remote I/O error"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    {"nothing answers at 0x48",
     [](carte_preparee& c) { c.noyau.silences[0x48] = ENXIO; },
     {{capteur_reponse, "ÉCHEC   I2C 0x48, capteur de température : ne répond pas (câblage, alimentation) : "
                        "No such device or address"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},

    // The GPIO chip and the module's lines.
    {"no GPIO chip at all",
     [](carte_preparee& c) {
         c.retirer("/dev/gpiochip0");
         c.retirer("/dev/gpiochip1");
     },
     ensemble({
         changements{{puce, "ÉCHEC   puce GPIO : aucun /dev/gpiochip*"}},
         lignes_gpio_sautees,
         changements{{groupes, "ok      groupes : membre de dialout, i2c"},
                     {bilan, "Bilan : 1 échec sur 16 vérifications."}}}),
     1},
    {"chips, none of them a Pi's",
     [](carte_preparee& c) { c.noyau.puces.erase("/dev/gpiochip0"); },
     ensemble({
         changements{{puce, "ÉCHEC   puce GPIO : aucune puce de Raspberry Pi parmi les /dev/gpiochip*"}},
         lignes_gpio_sautees,
         changements{{bilan, "Bilan : 1 échec sur 16 vérifications."}}}),
     1},
    {"chips that cannot be opened",
     [](carte_preparee& c) {
         for (const char* chemin : {"/dev/gpiochip0", "/dev/gpiochip1"}) {
             c.retirer(chemin);
             c.dossier(chemin);
             c.groupe(chemin, carte_preparee::gid_gpio);
         }
     },
     ensemble({
         changements{{puce, "ÉCHEC   puce GPIO : les /dev/gpiochip* ne s'ouvrent pas : Is a directory"}},
         lignes_gpio_sautees,
         changements{{bilan, "Bilan : 1 échec sur 16 vérifications."}}}),
     1},
    {"a chip without line names, known by its label",
     [](carte_preparee& c) { c.noyau.puces["/dev/gpiochip0"].noms_lignes.clear(); },
     {{puce, "ok      puce GPIO : /dev/gpiochip0 (pinctrl-bcm2711), reconnue à son étiquette"}},
     0},
    {"GPIO 17 held by another program",
     [](carte_preparee& c) { c.noyau.lignes[17] = {etat_ligne{true, "quento"}, 0}; },
     {{gpio17, "ÉCHEC   GPIO 17, broche 11 (réveil du module) : utilisée par quento"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    {"GPIO 22 held by a driver that gave no name",
     [](carte_preparee& c) { c.noyau.lignes[22] = {etat_ligne{true, ""}, 0}; },
     {{gpio22, "ÉCHEC   GPIO 22, broche 15 (réveil matériel du module) : utilisée, sans nom d'utilisateur"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},
    {"GPIO 27's state cannot be read",
     [](carte_preparee& c) { c.noyau.lignes[27] = {std::nullopt, EINVAL}; },
     {{gpio27, "ÉCHEC   GPIO 27, broche 13 (mode commande/données du module) : état illisible : Invalid argument"},
      {bilan, "Bilan : 1 échec sur 16 vérifications."}},
     1},

    // The caller's groups.
    {"not in the i2c and gpio groups",
     [](carte_preparee& c) { c.noyau.appelant.groupes = {carte_preparee::uid_pi, carte_preparee::gid_dialout}; },
     ensemble({
         changements{{bus_acces, "ÉCHEC   /dev/i2c-1 : pas accessible en lecture et en écriture : Permission denied"}},
         puces_i2c_sautees,
         changements{{groupes, "ÉCHEC   groupes : il manque i2c, gpio (sudo usermod -aG i2c,gpio \"$USER\", puis se reconnecter)"},
                     {bilan, "Bilan : 2 échecs sur 16 vérifications."}}}),
     1},
    {"a device of a group /etc/group does not name, and one left to root's group",
     [](carte_preparee& c) {
         c.groupe("/dev/ttyAMA0", 4242);
         c.groupe("/dev/i2c-1", 0);
     },
     ensemble({
         changements{{port_acces, "ÉCHEC   /dev/ttyAMA0 : pas accessible en lecture et en écriture : Permission denied"},
                     {bus_acces, "ÉCHEC   /dev/i2c-1 : pas accessible en lecture et en écriture : Permission denied"}},
         puces_i2c_sautees,
         changements{{groupes, "ÉCHEC   groupes : il manque 4242 (sudo usermod -aG 4242 \"$USER\", puis se reconnecter) ; "
                               "/dev/i2c-1 n'appartient qu'au groupe root"},
                     {bilan, "Bilan : 3 échecs sur 16 vérifications."}}}),
     1},
    {"a device open to everyone needs no group",
     [](carte_preparee& c) {
         c.groupe("/dev/i2c-1", 0);
         c.droits("/dev/i2c-1", 0666);
     },
     {{groupes, "ok      groupes : membre de dialout, gpio"}},
     0},
    {"devices all open to everyone",
     [](carte_preparee& c) {
         c.noyau.appelant.groupes = {carte_preparee::uid_pi};
         for (const char* chemin : {"/dev/ttyAMA0", "/dev/i2c-1", "/dev/gpiochip0"}) {
             c.droits(chemin, 0666);
         }
     },
     {{groupes, "ok      groupes : aucun n'est nécessaire, les périphériques sont ouverts à tous"}},
     0},
    {"no device at all to compare the groups with",
     [](carte_preparee& c) {
         for (const char* chemin : {"/dev/ttyAMA0", "/dev/i2c-1", "/dev/gpiochip0", "/dev/gpiochip1"}) {
             c.retirer(chemin);
         }
     },
     ensemble({
         changements{{port_present, "ÉCHEC   /dev/ttyAMA0 : absent (UART non activé : enable_uart=1 dans config.txt)"}},
         port_sans_suite,
         changements{{bus_present, "ÉCHEC   /dev/i2c-1 : absent (dtparam=i2c_arm=on dans config.txt, i2c-dev dans /etc/modules)"},
                     {bus_acces, "sauté   /dev/i2c-1 : accès non vérifié"}},
         puces_i2c_sautees,
         changements{{puce, "ÉCHEC   puce GPIO : aucun /dev/gpiochip*"}},
         lignes_gpio_sautees,
         changements{{groupes, "sauté   groupes : non vérifiés, aucun périphérique présent"},
                     {bilan, "Bilan : 3 échecs sur 16 vérifications."}}}),
     1},
};

TEST(diagnostic_test, carte_saine) {
    carte_preparee carte;
    if (!carte.prete()) {
        GTEST_SKIP() << "making device nodes and giving files to other groups needs root";
    }
    const auto rapport = carte.diagnostiquer();
    EXPECT_EQ(lignes(rapport.texte), rapport_sain);
    EXPECT_EQ(rapport.statut, statut_diagnostic::tout_va_bien);
}

TEST(diagnostic_test, chaque_facon_d_etre_mal_reglee) {
    for (const cas& essai : cas_carte) {
        SCOPED_TRACE(essai.nom);
        carte_preparee carte;
        essai.preparer(carte);
        if (!carte.prete()) {
            GTEST_SKIP() << "making device nodes and giving files to other groups needs root";
        }
        std::vector<std::string> attendues = rapport_sain;
        for (const auto& [numero, texte] : essai.changees) {
            attendues[numero] = texte;
        }
        const auto rapport = carte.diagnostiquer();
        EXPECT_EQ(lignes(rapport.texte), attendues);
        EXPECT_EQ(rapport.statut, essai.statut);
    }
}

}  // namespace
