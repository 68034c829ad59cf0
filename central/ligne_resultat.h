// What the central program makes of the connection report and the payload.
#pragma once

#include <string>

// The connection report is cut short when a zero byte came in among the address bytes.
// Without a flag at position 12 there is no usable address: a connection problem.
bool probleme_connexion(const std::string& rapport);

// The peer's address, positions 0 to 11 of the report.
std::string adresse_pair(const std::string& rapport);

// The RSSI digits at positions 14 and 15 read as a hexadecimal number, negated; 0 when they hold
// no number or the report stops before them.
int figure_signal(const std::string& rapport);

// The received payload from its third byte on: the module's line end after "MLDP" comes first.
std::string charge_affichee(const std::string& recu);

// payload "\t" figure "\t" address "\n"
std::string ligne_resultat(const std::string& charge, int figure, const std::string& adresse);
