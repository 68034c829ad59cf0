// The runs of the central program read from the journal's export format (journalctl -o export):
// entries grouped by their invocation, each run's outcome told from the lines it printed and
// from the end marker its unit prints after it (ExecStopPost= of quento-centrale.service).
//
// The stream may start anywhere (journalctl --after-cursor, --since): a run whose first entries
// were not in it is read from what there is. A run is over when its end marker is read, or when
// an entry of another run comes: the unit is a oneshot, whose runs never overlap.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commun/textes_centrale.h"
#include "journal/execution.h"

// What the central's unit and program print, as they print it (commun/textes_centrale.h).
namespace textes_journal {
// No line of the program can start as the unit's end marker: its result line has at most 12
// bytes after a payload's line end, and its messages are fixed.
inline constexpr std::string_view marque_fin = textes_centrale::marque_fin;
inline constexpr std::string_view cle_resultat = "resultat=";
inline constexpr std::string_view cle_code = "code=";
inline constexpr std::string_view cle_statut = "statut=";
inline constexpr std::string_view problemes_connexion = textes_centrale::problemes_connexion;
inline constexpr std::string_view pannes[] = {
    textes_centrale::message_i2c,
    textes_centrale::message_wiringpi,
    textes_centrale::message_port,
};
// A listed peer not read: "Pair ADRESSE[ (NOM)] : " and one of these ends.
inline constexpr std::string_view debut_pair_manque = "Pair ";
inline constexpr std::string_view fins_pair_manque[] = {
    " : non entendu",
    " : connecté, mais aucune donnée reçue",
};
inline constexpr std::string_view unite = "quento-centrale.service";
// The payload is four bytes: a line end among them splits the result line in the journal.
inline constexpr std::size_t longueur_charge = 4;
}  // namespace textes_journal

// The fields of the export format this reader needs, for journalctl --output-fields= (the
// cursor and the two timestamps always come).
inline constexpr std::string_view champs_utiles = "MESSAGE,_SYSTEMD_INVOCATION_ID,_SYSTEMD_UNIT,_BOOT_ID,_LINE_BREAK";

class lecteur_executions {
public:
    // Export text, cut anywhere.
    void lire(std::string_view octets);
    // The end of the stream: an entry left without its closing blank line is taken.
    void terminer();

    // The runs that are over, in the journal's order, taken out of the reader.
    std::vector<execution> prendre_terminees();
    // The same but the last `garder`, so that a late line of one of those still finds its run:
    // what a reader of a long store takes as it goes, to hold only a few runs at a time.
    std::vector<execution> prendre_terminees_sauf(std::size_t garder);
    // The run still going (no end marker, no later run yet), if any; its outcome so far.
    const execution* en_cours() const;

    // Entries read, and those not of the central's unit or not in the export format.
    std::size_t entrees() const { return entrees_; }
    std::size_t ignorees() const { return ignorees_; }

private:
    struct entree;
    void analyser(std::string_view texte);
    void prendre(const entree& e);
    void clore_en_cours();

    std::string reste_;
    std::vector<execution> terminees_;
    std::unordered_map<std::string, std::size_t> index_terminees_;  // invocation → terminees_
    std::optional<execution> en_cours_;
    std::string lignes_en_attente_;  // unrecognised lines of the run just before, see prendre()
    std::size_t entrees_ = 0;
    std::size_t ignorees_ = 0;
    std::uint64_t rang_ = 0;
};

// The whole of an export text: the runs that are over, then the one still going if any.
struct executions_lues {
    std::vector<execution> terminees;
    std::optional<execution> en_cours;
};
executions_lues lire_executions(std::string_view texte_export);

// The payload read as a decimal number ("21.5", "-3.25"), when it is one and nothing else.
std::optional<double> temperature_de(std::string_view charge);

// The order key of a cursor ("s=…;i=…;b=…"), when it has one.
std::optional<ordre_journal> ordre_du_curseur(std::string_view curseur);
