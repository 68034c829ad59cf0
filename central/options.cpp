/*
 * Turns the words of the command line into an options_centrale, or into one refusal line. A single
 * pass goes from left to right: a word is cut at its "=", recognised by its name, and given a
 * value from the cut or from the word after it. The first fault ends the pass, and the options
 * read so far are dropped with it. Nothing is printed here: the refusal and the help text go back
 * to the caller as text.
 */
#include "central/options.h"

#include <string_view>

#include "commun/valeurs.h"
#include "node/link/balayage.h"

namespace {

constexpr std::string_view programme = "quento-centrale";
constexpr std::string_view utilisation =
    "utilisation : quento-centrale [--config FICHIER] [--ecouter DURÉE] [--aide] [--version]";
constexpr std::int64_t micro_par_milli = 1000;

// The empty `options` is what tells the caller of a refusal. The line already ends with "\n", so
// the caller adds none.
lecture_options_centrale refus(const std::string& raison) {
    return {std::nullopt, std::string(programme) + " : " + raison + " ; " + std::string(utilisation) + "\n"};
}

}  // namespace

lecture_options_centrale lire_options_centrale(const std::vector<std::string>& arguments) {
    options_centrale options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        std::optional<std::string> valeur;
        // Cut at the first "=", so "--config=a=b" gives the value "a=b". "--config=" gives an
        // empty value, which is not the same as no value: it does not go on to take the next word.
        if (const std::size_t egal = argument.find('='); argument.starts_with("--") && egal != std::string::npos) {
            valeur = argument.substr(egal + 1);
            argument.resize(egal);
        }
        const bool avec_valeur = argument == "--config" || argument == "--ecouter";
        if (!avec_valeur && valeur) {
            return refus("l'option « " + argument + " » ne prend pas de valeur");
        }
        if (argument == "--aide" || argument == "--help") {
            options.aide = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (avec_valeur) {
            if (!valeur) {
                if (i + 1 >= arguments.size()) {
                    return refus("l'option « " + argument + " » demande une valeur");
                }
                // The next word is taken whatever it looks like, even with a leading dash; moving
                // `i` keeps the loop from reading it again as an option.
                valeur = arguments[++i];
            }
            if (argument == "--config") {
                if (options.configuration) {
                    return refus("l'option « --config » est donnée deux fois");
                }
                if (valeur->empty()) {
                    return refus("l'option « --config » demande un fichier");
                }
                options.configuration = *valeur;
            } else {
                if (options.ecoute_ms) {
                    return refus("l'option « --ecouter » est donnée deux fois");
                }
                const std::optional<std::int64_t> duree = lire_duree(*valeur);
                // Compared in microseconds, before the division: the lower bound keeps the stored
                // figure from being 0, and the upper one keeps it in the range of the cast. 30s is
                // 30000000 here and is stored as 30000.
                if (!duree || *duree < micro_par_milli ||
                    *duree > std::int64_t{fenetre_balayage::max_ms} * micro_par_milli) {
                    return refus("« " + *valeur + " » n'est pas une durée d'écoute (de 1ms à 10min, par exemple 30s)");
                }
                options.ecoute_ms = static_cast<unsigned>(*duree / micro_par_milli);
            }
        } else if (argument.starts_with("-")) {
            return refus("option inconnue « " + arguments[i] + " »");
        } else {
            // An empty word ends here too, as it has no leading dash.
            return refus("argument en trop « " + arguments[i] + " »");
        }
    }
    return {options, {}};
}

const char* texte_aide_centrale() {
    return R"(Utilisation : quento-centrale [--config FICHIER] [--ecouter DURÉE] [--aide] [--version]
Lit par Bluetooth Low Energy la température des nœuds périphériques et écrit une ligne par
pair lu : la charge, la valeur du signal et l'adresse du pair, séparées par des tabulations.

Sans option, ou avec une configuration qui ne liste aucun pair, il se connecte au premier
module que le balayage entend, et recommence jusqu'à ce qu'un échange aboutisse.

  --config FICHIER   les pairs à lire (/etc/quento/centrale.conf pour le service) : seuls
                     ces modules sont lus, chacun à son tour, dans l'ordre du fichier
  --ecouter DURÉE    écouter pendant DURÉE (30s, 2min ; 10min au plus) et lister les modules
                     entendus, sans se connecter à aucun ; avec --config, dit lesquels sont listés
  --aide, --help     ce texte
  --version          la version

Code de sortie :
  0   tous les pairs ont été lus (ou l'écoute a eu lieu)
  1   un périphérique n'a pas pu être ouvert
  2   ligne de commande incorrecte
  3   configuration absente ou fausse
  4   une partie seulement des pairs listés a été lue
)";
}
