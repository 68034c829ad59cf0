// One line of the board check's report: a status column, then what was found.
#pragma once

#include <span>
#include <string>
#include <string_view>

enum class etat_verification {
    ok,
    echec,
    sautee,  // not made: what it needs failed on an earlier line
};

struct verification {
    etat_verification etat;
    std::string texte;  // "/dev/ttyAMA0 : présent"
};

verification reussie(std::string_view sujet, std::string_view constat);
verification echouee(std::string_view sujet, std::string_view constat);
verification sautee(std::string_view sujet, std::string_view constat);

// "ok      /dev/ttyAMA0 : présent": the status padded to eight columns.
std::string ligne_verification(const verification& v);

// The last line: how many checks failed out of how many.
std::string ligne_bilan(std::span<const verification> faites);
