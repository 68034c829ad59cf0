// journalctl as a child process: the store read as export text, streamed to a reader of runs.
// An argument vector, never a shell; the pipes and the child each have one owner.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/lecture_journal.h"

// Where the runs are: the package's namespace on this machine, or a copy from a board.
struct source_journal {
    enum class genre { espace_de_noms, fichier, repertoire } type = genre::espace_de_noms;
    std::string chemin;  // the file or the folder
};

struct lecture_journalctl {
    bool lance = false;        // the program could be started
    int statut = 0;            // its exit status (128 + signal when killed)
    std::string erreurs;       // what it wrote on its standard error (at most 64 KiB)
    int erreur_systeme = 0;    // errno when it could not be started
};

inline constexpr const char* espace_de_noms = "quento";

// The argument that names the source to journalctl: --namespace=, --file= or --directory=.
std::string argument_source(const source_journal& source);

// journalctl's arguments for a source and a time window (µs since the epoch); from after a
// cursor (a run's `curseur`: the entries after that run), and following the journal as it grows,
// for a reader that goes on where it stopped.
std::vector<std::string> arguments_journalctl(const source_journal& source, std::optional<std::int64_t> depuis_us,
                                              std::optional<std::int64_t> jusqua_us,
                                              const std::optional<std::string>& apres_curseur = std::nullopt,
                                              bool suivre = false);

// Runs journalctl with these arguments (the first is the program, found in PATH), handing its
// standard output on as it comes.
lecture_journalctl lancer_journalctl(const std::vector<std::string>& arguments,
                                     const std::function<void(std::string_view)>& recevoir);
// The same, feeding the reader; `apres_morceau`, if given, is called after each piece read (to
// take the runs that are over while journalctl follows the journal).
lecture_journalctl lire_par_journalctl(const std::vector<std::string>& arguments, lecteur_executions& lecteur,
                                       const std::function<void()>& apres_morceau = {});
