// The module's command texts and the pauses that go with them.
//
// The module speaks the RN4020 ASCII command set at 115200 baud. Commands end with "\r"; the
// module's answers are not read, they wait in the port's input until the next flush or read.
#pragma once

#include <string_view>

namespace commande {
inline constexpr std::string_view vitesse_115200 = "sb,4\r";          // line speed, value 4
inline constexpr std::string_view reglages_usine = "sf,1\r";          // factory settings
inline constexpr std::string_view aucun_service = "ss,00000000\r";    // no services
// Feature bits: 0x80000000 central, 0x20000000 auto-advertise, 0x10000000 MLDP, 0x02000000 UART
// flow control (from its next reboot the module sends only while its CTS input is low).
inline constexpr std::string_view role_peripherique = "sr,32000000\r";  // advertises, MLDP, flow
inline constexpr std::string_view role_central = "sr,92000000\r";     // central, MLDP, flow
inline constexpr std::string_view redemarrage = "r,1\r";              // reboot: settings apply
inline constexpr std::string_view debut_scan = "f\r";
inline constexpr std::string_view fin_scan = "x\r";
inline constexpr std::string_view connexion = "E,0,";  // + 12-digit address + "\r", public type
// "E," + the address type a scan line gave + "," + the 12 digits + "\r": a random address is only
// reached with its own type.
inline constexpr std::string_view connexion_typee = "E,";
inline constexpr std::string_view type_public = "0";
inline constexpr std::string_view type_aleatoire = "1";
inline constexpr std::string_view separateur = ",";
inline constexpr std::string_view fin_commande = "\r";
inline constexpr std::string_view fin_liaison = "k\r\n";
// Dumps the module's own information, one line each, its MAC address first.
inline constexpr std::string_view informations = "D\r";
}  // namespace commande

// Texts the module prints on the port.
namespace statut {
inline constexpr std::string_view connecte = "Connected";
inline constexpr std::string_view mode_donnees = "MLDP";  // MLDP data mode is open
inline constexpr std::string_view fin_liaison = "Connection End";  // the link is down, after "K"
// The first line of "D": "BTA=" and the module's 12-digit address, as a scan line shows it.
inline constexpr std::string_view adresse_propre = "BTA=";
}  // namespace statut

// The end marker the central sends in data mode once it has the payload.
inline constexpr std::string_view marqueur_fin = "deco";

// Pauses, in milliseconds.
namespace pause_ms {
inline constexpr unsigned commande = 100;      // after each set-up or scan command
inline constexpr unsigned redemarrage = 3000;  // the module reboots and comes back in command mode
inline constexpr unsigned avant_attente_liaison = 500;
inline constexpr unsigned impulsion_reveil = 1000;  // each step of the wake-line pulse on stop
inline constexpr unsigned mode_donnees = 1000;      // data mode settles before and after a send
inline constexpr unsigned avant_marqueur = 2000;    // the peer's payload is all in before "deco"
inline constexpr unsigned apres_fin_liaison = 500;
// The peer has its date and leaves data mode (its own pause is mode_donnees): only then is the
// central's module back in command mode, where "K" is a command and not data for the peer.
inline constexpr unsigned fin_canal_pair = 1500;
}  // namespace pause_ms

// Bounds of the waits of a run that reads listed peers, in milliseconds: a peer that does not
// answer costs at most these, and the run goes on with the next.
namespace delai_ms {
inline constexpr unsigned canal_donnees = 5000;  // "E,…" until "MLDP": the link and the peer's data mode
inline constexpr unsigned fin_liaison = 3000;    // "K" until "Connection End"
}  // namespace delai_ms
