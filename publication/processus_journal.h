// journalctl --follow as a child: its standard output and error come back on pipes that the
// publisher's loop polls beside the broker's socket; the child is ended and reaped when its owner goes.
// (What is read to its end, --une-fois, goes through quento-releves' lire_par_journalctl.)
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "commun/descripteur.h"
#include "journal/journalctl.h"

// quento-releves' arguments for the source, then the entries after `curseur` (from the start
// when empty), following new ones when `suivre`.
std::vector<std::string> arguments_publication(const source_journal& source, const std::string& curseur,
                                               bool suivre);

class processus_journal {
public:
    processus_journal() = default;
    processus_journal(const processus_journal&) = delete;
    processus_journal& operator=(const processus_journal&) = delete;
    processus_journal(processus_journal&& autre) noexcept;
    processus_journal& operator=(processus_journal&& autre) noexcept;
    ~processus_journal();

    // Starts the program of `arguments[0]`, found in PATH. False with errno set if it cannot.
    bool lancer(const std::vector<std::string>& arguments);

    int sortie() const { return sortie_.valeur(); }
    // Its standard error, -1 once it has ended.
    int erreurs() const { return erreurs_.valeur(); }
    // The lines its standard error has for us now (one read), the last one without its line end
    // when the output ends.
    std::vector<std::string> lire_erreurs();
    // Reads what is there; 0 at the end of the child's output, -1 with errno set.
    ssize_t lire(char* tampon, std::size_t taille);
    // Waits for the child's end: its exit status, or 128 + the signal that ended it.
    int attendre();
    // Ends the child (SIGTERM) and reaps it.
    void terminer();

private:
    static constexpr std::size_t taille_ligne_max = 4096;

    pid_t pid_ = -1;
    descripteur sortie_;
    descripteur erreurs_;
    std::string messages_;  // the start of a line of its standard error
};
