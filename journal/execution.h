// One run of the central program (one invocation of quento-centrale.service) as the journal
// keeps it: what it printed, how it ended. Read by quento-releves and by the publisher alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How a run ended.
enum class resultat_execution {
    lecture,      // it printed its result line
    echec,        // a device could not be opened: its message
    interrompue,  // it ended with no result line (stopped at its bound, killed, the board off)
};

// The journal's own order of entries: the sequence number within the sequence of one journald
// instance's files, as the cursor gives them ("s=" and "i="). Realtime can go back (the system
// clock set back); this order cannot.
struct ordre_journal {
    std::string sequence;        // seqnum id, 32 hexadecimal digits
    std::uint64_t numero = 0;    // seqnum
};

// One result line of a run. A central with its peers listed prints one for each peer it read, in
// the order of its configuration.
struct lecture_execution {
    std::string charge;                 // the payload's bytes as received (any bytes)
    std::optional<double> temperature;  // the payload read as a decimal number, when it is one
    int signal = 0;                     // the signal figure
    std::string adresse;                // the peer's address
};

struct execution {
    std::int64_t instant_us = 0;    // __REALTIME_TIMESTAMP of the run's first entry, µs since the epoch
    ordre_journal ordre;            // the run's first entry in the journal's order
    std::uint64_t rang = 0;         // position of the first entry in the stream read, from 0
    std::string invocation;         // _SYSTEMD_INVOCATION_ID
    std::string demarrage;          // _BOOT_ID of the first entry
    resultat_execution resultat = resultat_execution::interrompue;
    unsigned problemes_connexion = 0;   // "Problèmes de connexion" lines before the end
    std::string charge;             // the payload's bytes as received (any bytes)
    std::optional<double> temperature;  // the payload read as a decimal number, when it is one
    std::optional<int> signal;      // the signal figure of the result line
    std::string adresse;            // the peer's address of the result line
    // The four fields above are those of the run's first result line; every result line, the
    // first included, is here in the order printed.
    std::vector<lecture_execution> lectures;
    unsigned pairs_manques = 0;     // listed peers the run could not read: one line each
    std::vector<std::string> manques;   // those lines, "Pair ADRESSE[ (NOM)] : non entendu" and alike
    std::string message;            // the device's message of a failed run
    std::string fin_service;        // systemd's $SERVICE_RESULT at the end (success, timeout…), empty without end marker
    bool fin_vue = false;           // the end marker was read
    std::string curseur;            // __CURSOR of the run's last entry read
    std::int64_t fin_us = 0;        // __REALTIME_TIMESTAMP of that entry
};

// The text of the result column: lecture, échec, interrompue.
const char* nom_resultat(resultat_execution resultat);
