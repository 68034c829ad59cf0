// Everything a program did on a simulated board, with its virtual time.
#pragma once

#include <string>
#include <vector>

#include "board/simulee/temps_virtuel.h"

enum class genre_entree {
    setup,               // wiringPiSetup; resultat 0 or -1
    mode_broche,         // numero = pin, valeur = mode
    niveau_broche,       // numero = pin, valeur = level; resultat -1: not an output, refused
    pause,               // valeur = milliseconds
    ouverture_serie,     // texte = device, valeur = baud, resultat = handle or -1
    fermeture_serie,     // poignee
    envoi,               // poignee, texte = bytes written
    lecture,             // poignee, resultat = byte or -1 (time-out)
    vidage,              // poignee, valeur = bytes dropped
    ouverture_i2c,       // numero = address, resultat = handle or -1
    fermeture_i2c,       // poignee, numero = address
    ecriture_registre,   // poignee, numero = address, registre, valeur, resultat 0 or -1
    lecture_registre,    // poignee, numero = address, registre, resultat = value or -1
    lecture_mot,         // idem, 16-bit read
};

struct entree_journal {
    instant quand = 0;
    genre_entree genre = genre_entree::setup;
    int poignee = -1;
    int numero = 0;
    int registre = 0;
    int valeur = 0;
    int resultat = 0;
    std::string texte{};
};

// One line a person can read: "   3.100000 s  envoi             [5] \"sb,4\\r\"".
std::string decrire(const entree_journal& entree);
// The same line without its time: "envoi             [5] \"sb,4\\r\"".
std::string decrire_sans_heure(const entree_journal& entree);
// A virtual time as the lines above start: "   3.100000 s  ".
std::string heure_lisible(instant quand);

// Bytes as a C literal: printable characters as they are, \r \n \t, others as \xHH.
std::string litteral(std::string_view octets);
