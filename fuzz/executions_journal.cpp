// Fuzz target: the journal's export text, as journalctl prints a damaged or foreign journal,
// read into runs of the central.
//
// Input: one byte giving the size of the pieces of the second reading (1 to 256), then the
// export text.
//
// Properties, checked on every input:
// - no crash, no sanitizer report, whatever the lengths of binary fields say;
// - read whole or in pieces, the same runs over (invocation, outcome, counts, payload, address,
//   every result line, message, cursor) and the same run still going;
// - every run has its invocation id, and no more runs than entries taken.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "journal/lecture_journal.h"

namespace {

bool memes(const execution& a, const execution& b) {
    return a.invocation == b.invocation && a.resultat == b.resultat &&
           a.problemes_connexion == b.problemes_connexion && a.charge == b.charge && a.adresse == b.adresse &&
           a.message == b.message && a.curseur == b.curseur && a.fin_vue == b.fin_vue &&
           a.instant_us == b.instant_us && a.signal == b.signal && a.pairs_manques == b.pairs_manques &&
           a.lectures.size() == b.lectures.size() &&
           std::equal(a.lectures.begin(), a.lectures.end(), b.lectures.begin(),
                      [](const lecture_execution& x, const lecture_execution& y) {
                          return x.charge == y.charge && x.adresse == y.adresse && x.signal == y.signal;
                      });
}

void exiger(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    if (taille == 0) {
        return 0;
    }
    const std::size_t morceau = std::size_t{donnees[0]} + 1;
    const std::string_view texte(reinterpret_cast<const char*>(donnees + 1), taille - 1);

    lecteur_executions entier;
    entier.lire(texte);
    entier.terminer();
    const std::vector<execution> runs = entier.prendre_terminees();

    lecteur_executions par_morceaux;
    for (std::size_t i = 0; i < texte.size(); i += morceau) {
        par_morceaux.lire(texte.substr(i, morceau));
    }
    par_morceaux.terminer();
    const std::vector<execution> lus = par_morceaux.prendre_terminees();

    exiger(lus.size() == runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        exiger(!runs[i].invocation.empty());
        exiger(memes(runs[i], lus[i]));
    }
    exiger(runs.size() <= entier.entrees());
    exiger(par_morceaux.entrees() == entier.entrees() && par_morceaux.ignorees() == entier.ignorees());
    const execution* reste_entier = entier.en_cours();
    const execution* reste_morceaux = par_morceaux.en_cours();
    exiger((reste_entier == nullptr) == (reste_morceaux == nullptr));
    if (reste_entier != nullptr) {
        exiger(memes(*reste_entier, *reste_morceaux));
    }
    return 0;
}
