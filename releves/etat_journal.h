// What journalctl says of the store, said again in French with what to do, and the store's own
// count of its entries (journalctl --header), against which a file read only in part shows: a
// damaged file is read up to its damage, with no word from journalctl and status 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journalctl.h"

// The group that may read every journal, the namespace's included, as the guide says.
inline constexpr const char* groupe_journal = "adm";

struct avis_journalctl {
    std::string texte;       // French lines, each with its line end; empty when journalctl said nothing
    bool bloquant = false;   // nothing could be read: no file, no right, no file that opens
    bool abime = false;      // a file of the store was left aside, damaged
};
// journalctl's standard error and status, for this source.
avis_journalctl traduire_journalctl(std::string_view erreurs, int statut, const source_journal& source);

struct entetes_journal {
    std::size_t fichiers = 0;
    std::uint64_t entrees = 0;  // the entries the files' headers count, every file together
};
std::vector<std::string> arguments_entetes(const source_journal& source);
entetes_journal lire_entetes(std::string_view texte);

// "le fichier « F »", "le dossier « D »", "le journal « quento »": the source in a sentence.
std::string nom_source(const source_journal& source);
// The message of a store whose headers count more entries than journalctl could read.
std::string texte_abime(const source_journal& source, std::size_t executions, std::uint64_t lues,
                        std::uint64_t comptees);
