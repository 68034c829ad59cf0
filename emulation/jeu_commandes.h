// What the emulated module understands and says: the RN4020 family's ASCII command set, the part
// of it this installation uses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace commande_module {
// Command words, compared without regard to case as the module does. A command ends with "\r";
// "\n" is ignored.
inline constexpr std::string_view vitesse = "sb";         // sb,N: line speed N (table below)
inline constexpr std::string_view usine = "sf";           // sf,1: factory settings
inline constexpr std::string_view services = "ss";        // ss,XXXXXXXX: services bitmap
inline constexpr std::string_view fonctions = "sr";       // sr,XXXXXXXX: feature bitmap
inline constexpr std::string_view redemarrage = "r";      // r,1: reboot, settings take effect
inline constexpr std::string_view scan = "f";             // f, or f,IIII,WWWW: start scanning (central)
inline constexpr std::string_view fin_scan = "x";         // stop scanning
inline constexpr std::string_view connexion = "e";        // E,0,ADDRESS: connect (central)
inline constexpr std::string_view fin_liaison = "k";      // end the link
inline constexpr std::string_view informations = "d";     // dump the module's own information
inline constexpr char fin = '\r';
inline constexpr char ignore = '\n';
inline constexpr char separateur = ',';
}  // namespace commande_module

// Lines the module prints on its UART, each followed by "\r\n" except the bare data-mode status.
namespace texte_module {
inline constexpr std::string_view fin_ligne = "\r\n";
inline constexpr std::string_view accepte = "AOK";
inline constexpr std::string_view refuse = "ERR";
inline constexpr std::string_view mode_commande = "CMD";   // awake (or rebooted), commands heard
inline constexpr std::string_view sommeil = "END";         // going to sleep
inline constexpr std::string_view redemarrage = "Reboot";
inline constexpr std::string_view connecte = "Connected";
inline constexpr std::string_view fin_liaison = "Connection End";
inline constexpr std::string_view mode_donnees = "MLDP";
inline constexpr std::string_view type_adresse_publique = ",0,";  // between address and RSSI in a scan line
inline constexpr std::string_view type_adresse_aleatoire = ",1,";
// The lines of "d", in the order the user's guide lists them: the module's MAC address, its name,
// its role, the connected peer (its address and type, or "no"), the bonded one, the services it
// serves (bitmap, as "ss" set it).
inline constexpr std::string_view cle_adresse = "BTA=";
inline constexpr std::string_view cle_nom = "Name=";
inline constexpr std::string_view cle_role = "Role=";
inline constexpr std::string_view cle_connecte = "Connected=";
inline constexpr std::string_view cle_lie = "Bonded=";
inline constexpr std::string_view cle_services = "Server Service=";
inline constexpr std::string_view aucun = "no";
inline constexpr std::string_view role_central = "Central";
inline constexpr std::string_view role_peripherique = "Peripheral";
inline constexpr std::string_view prefixe_nom = "RN4020_";  // the factory name: then the address's last 2 bytes
inline constexpr std::size_t chiffres_nom = 4;
}  // namespace texte_module

// One line a scanning module prints for each advertiser it hears, fields joined by ',':
//   ADDRESS,TYPE,RSSI                    an advertiser that gives neither name nor service
//   ADDRESS,TYPE,NAME,SERVICES,RSSI      one that gives either (the other field then empty)
// ADDRESS its 12 hexadecimal digits in capitals, TYPE 0 (public) or 1 (random), as "E" takes
// them, RSSI a minus sign and two hexadecimal digits (-4F: -79 dBm).
namespace scan_module {
inline constexpr char separateur = ',';
inline constexpr char type_publique = '0';
inline constexpr char type_aleatoire = '1';
// "f,IIII,WWWW": the scan interval and window, 4 hexadecimal digits each in 0.625 ms units,
// from 2.5 ms to 10.24 s, the window no longer than the interval; without them 375 ms and 250 ms.
inline constexpr std::size_t chiffres_parametre = 4;
inline constexpr unsigned parametre_min = 0x0004;
inline constexpr unsigned parametre_max = 0x4000;
}  // namespace scan_module

// Feature bits of "sr".
namespace fonction_module {
inline constexpr std::uint32_t central = 0x80000000;
inline constexpr std::uint32_t annonce_auto = 0x20000000;  // advertise after reboot, when idle
inline constexpr std::uint32_t mldp = 0x10000000;          // MLDP data mode enabled
inline constexpr std::uint32_t controle_flux = 0x02000000;  // UART flow control: sends only while CTS is asserted
}  // namespace fonction_module

// "sb,N": the line speed for each N.
inline constexpr std::array<int, 8> vitesses_module{2400, 9600, 19200, 38400, 115200, 230400, 460800, 921600};
inline constexpr int vitesse_usine = 4;  // 115200 baud

inline constexpr std::size_t chiffres_adresse = 12;  // a peer's address: 12 hexadecimal digits
inline constexpr std::size_t chiffres_masque = 8;    // "ss"/"sr" bitmaps: 8 hexadecimal digits
