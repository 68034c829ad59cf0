// What quento-releves prints of the runs, one run at a time as journalctl gives them (the
// journal's order, oldest first): CSV and JSON Lines written as they come, the summary's
// figures, the table's rows kept small until its columns' widths are known, the freshness check.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "journal/execution.h"
#include "releves/pairs_nommes.h"

// Bytes made text: UTF-8 text stays, a backslash is doubled, any other byte (a control byte, a
// byte that is not UTF-8, such as a silent peer's 0xFF) becomes \xHH.
std::string texte_echappe(std::string_view octets);

// The CSV header, which scripts rely on.
inline constexpr std::string_view entete_csv = "date,resultat,problemes_connexion,charge,temperature,signal,adresse,message";
// Output is handed on in pieces of this size, so that it never grows with the store.
inline constexpr std::size_t taille_envoi = 1 << 16;
// A last reading ahead of the clock by more than this was dated by a wrong clock.
inline constexpr std::int64_t avance_toleree_us = 60LL * 1000000;

void ecrire_entete_csv(std::string& texte);
void ajouter_csv(const execution& run, std::string& texte);
void ajouter_json(const execution& run, std::string& texte);

// The runs counted, each peer's readings apart.
class bilan_releves {
public:
    void ajouter(const execution& run);
    std::size_t executions() const { return executions_; }
    // The last reading in the journal's order.
    std::optional<std::int64_t> derniere_lecture_us() const { return derniere_; }
    // A line of counts and the last reading, then a line a peer: its readings, its temperatures.
    std::string texte(std::int64_t maintenant_us, const pairs_nommes& noms) const;

private:
    struct par_pair {
        std::string adresse;
        std::size_t lectures = 0, temperatures = 0;
        double mini = std::numeric_limits<double>::infinity(), maxi = -std::numeric_limits<double>::infinity();
        double somme = 0;
    };
    std::size_t executions_ = 0, lectures_ = 0, echecs_ = 0, interrompues_ = 0;
    std::optional<std::int64_t> derniere_;
    std::vector<par_pair> pairs_;  // in the order their first reading came
};

// The table: a row keeps the run's figures, its address and message shared with the rows alike.
class tableau_releves {
public:
    explicit tableau_releves(const pairs_nommes& noms);
    void ajouter(const execution& run);
    bool vide() const { return lignes_.empty(); }
    // The header line, then a line a run.
    void ecrire(std::ostream& sortie) const;

private:
    static constexpr std::size_t colonnes = 8;
    static constexpr const char* titres[colonnes] = {"date", "résultat", "problèmes", "charge",
                                                     "température", "signal", "adresse", "message"};
    struct ligne {
        std::int64_t instant_us = 0;
        std::string charge;
        std::optional<int> signal;
        std::uint32_t problemes = 0;
        std::uint32_t adresse = 0, message = 0;  // in textes_
        resultat_execution resultat = resultat_execution::interrompue;
        bool temperature = false;
    };
    static std::uint32_t indice(std::vector<std::string>& textes, const std::string& texte);

    const pairs_nommes& noms_;
    std::vector<ligne> lignes_;
    std::vector<std::string> textes_;
    std::array<std::size_t, colonnes> largeurs_{};
};

// What the store holds, whatever was chosen: what a choice that selects nothing is told against.
struct apercu_journal {
    std::size_t executions = 0;
    std::int64_t premier_us = std::numeric_limits<std::int64_t>::max();
    std::int64_t dernier_us = std::numeric_limits<std::int64_t>::min();
    std::vector<std::string> pairs;  // the addresses read, in the order their first reading came
    void ajouter(const execution& run);
};
// "Aucun relevé entre … et … ; le journal en tient 40 803, du … au ….", with the peers read when
// one peer was asked for; "Aucun relevé dans le journal." when the store holds no run.
std::string texte_aucun_releve(const apercu_journal& journal, std::optional<std::int64_t> depuis_us,
                               std::optional<std::int64_t> jusqua_us, const std::optional<std::string>& pair,
                               const pairs_nommes& noms);

// "Aucune lecture du pair … ; pairs lus : …": a peer asked for that the runs chosen never read.
std::string texte_aucune_lecture(const std::string& pair, const apercu_journal& journal, const pairs_nommes& noms);

struct verification {
    bool fraiche = false;
    std::string ligne;  // with its line end
};
// Is the last reading younger than the duration, and not dated ahead of the clock?
verification verifier(const bilan_releves& bilan, std::int64_t duree_us, std::int64_t maintenant_us);
