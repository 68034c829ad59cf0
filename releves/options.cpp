#include "releves/options.h"

#include <set>

#include "commun/valeurs.h"
#include "releves/date_saisie.h"

namespace {

constexpr const char* programme = "quento-releves";

lecture_options refus(const std::string& raison) {
    return {std::nullopt, std::string(programme) + " : " + raison + "\nEssayez « " + programme + " --aide ».\n"};
}

}  // namespace

lecture_options lire_options(const std::vector<std::string>& arguments, std::int64_t maintenant_us) {
    options_releves o;
    bool source_donnee = false, format_donne = false;
    std::set<std::string> vues;  // each option once: a second one is a mistake, not a choice
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::optional<std::string> attachee;  // --option=valeur
        if (const auto egal = option.find('='); option.starts_with("--") && egal != std::string::npos) {
            attachee = option.substr(egal + 1);
            option.resize(egal);
        }
        const bool avec_valeur = option == "--fichier" || option == "--repertoire" || option == "--svg" ||
                                 option == "--depuis" || option == "--jusqua" || option == "--pair" ||
                                 option == "--verifier" || option == "--config";
        std::string valeur;
        if (avec_valeur) {
            if (attachee) {
                valeur = *attachee;
            } else if (i + 1 < arguments.size()) {
                valeur = arguments[++i];
            } else {
                return refus("l'option « " + option + " » attend une valeur");
            }
        } else if (attachee) {
            return refus("l'option « " + option + " » ne prend pas de valeur");
        }
        const bool connue = avec_valeur || option == "--aide" || option == "--help" || option == "-h" ||
                            option == "--version" || option == "--csv" || option == "--json";
        if (connue && !vues.insert(option).second) {
            return refus("l'option « " + option + " » est donnée deux fois");
        }
        if (option == "--aide" || option == "--help" || option == "-h") {
            o.aide = true;
        } else if (option == "--version") {
            o.version = true;
        } else if (option == "--fichier" || option == "--repertoire") {
            if (source_donnee) {
                return refus("une seule source : --fichier ou --repertoire, une fois");
            }
            source_donnee = true;
            o.source = {option == "--fichier" ? source_journal::genre::fichier : source_journal::genre::repertoire,
                        valeur};
            if (valeur.empty()) {
                return refus("chemin vide pour « " + option + " »");
            }
        } else if (option == "--csv" || option == "--json") {
            if (format_donne) {
                return refus("--csv et --json s'excluent");
            }
            format_donne = true;
            o.format = option == "--csv" ? format_sortie::csv : format_sortie::json;
        } else if (option == "--svg") {
            if (valeur.empty()) {
                return refus("chemin vide pour « --svg »");
            }
            o.svg = valeur;
        } else if (option == "--depuis" || option == "--jusqua") {
            const auto date = lire_date(valeur, maintenant_us);
            if (!date) {
                return refus("date invalide pour « " + option + " » : « " + valeur + " » ; formes acceptées : " +
                             std::string(formes_date));
            }
            if (option == "--depuis") {
                o.depuis_us = date->premier_us;
            } else {
                o.jusqua_us = date->dernier_us;
            }
        } else if (option == "--pair") {
            if (valeur.empty()) {
                return refus("« --pair » attend une adresse ou le nom d'un pair, pas un texte vide");
            }
            o.pair = valeur;
        } else if (option == "--config") {
            if (valeur.empty()) {
                return refus("chemin vide pour « --config »");
            }
            o.config = valeur;
        } else if (option == "--verifier") {
            const auto duree = lire_duree(valeur);
            if (!duree || *duree <= 0) {
                return refus("durée invalide pour « --verifier » : « " + valeur + " » (par exemple 90min, 2h, 1j)");
            }
            o.verifier_us = *duree;
        } else if (option.starts_with("-")) {
            return refus("option non reconnue « " + arguments[i] + " »");
        } else {
            return refus("argument en trop « " + option + " »");
        }
    }
    if (o.verifier_us && (format_donne || o.svg)) {
        return refus("--verifier ne se combine pas avec --csv, --json ou --svg");
    }
    if (o.svg == "-" && format_donne) {
        return refus("--svg - écrit l'image sur la sortie standard : pas avec --csv ou --json");
    }
    if (o.depuis_us && o.jusqua_us && *o.jusqua_us < *o.depuis_us) {
        return refus("--jusqua est avant --depuis");
    }
    return {o, {}};
}

std::string texte_aide() {
    return R"(Utilisation : quento-releves [OPTION]...
Montre les relevés de quento-centrale gardés dans son journal (journalctl
--namespace=quento) : une ligne par exécution du service quento-centrale, la plus
ancienne d'abord, en heure locale, puis un bilan, chaque pair à part.

Source (par défaut le journal « quento » de cette machine) :
  --fichier FICHIER      un fichier de journal copié d'une carte (journalctl --file)
  --repertoire DOSSIER   un dossier de journal copié d'une carte (journalctl --directory)
  --config FICHIER       les pairs et leurs noms (par défaut /etc/quento/centrale.conf,
                         lu s'il existe)

Choix :
  --depuis DATE          les exécutions commencées à partir de DATE
  --jusqua DATE          les exécutions commencées jusqu'à DATE (une date sans heure :
                         ce jour-là compris en entier)
  --pair PAIR            les lectures de ce pair seulement (les échecs restent) : son
                         adresse, en majuscules ou minuscules, avec ou sans « : », ou
                         son nom dans la configuration

Sorties :
  --csv                  CSV (RFC 4180) avec l'en-tête
                         date,resultat,problemes_connexion,charge,temperature,signal,adresse,message
  --json                 JSON Lines, un objet par exécution, les mêmes noms
  --svg FICHIER          écrit aussi une image SVG : température, signal, exécutions
                         sans relevé ; « - » : l'image seule, sur la sortie standard
  --verifier DURÉE       une ligne : la dernière lecture a-t-elle moins de DURÉE ?
  -h, --aide, --help     ce texte
  --version              la version

DATE, en heure locale : 2026-12-25, "2026-12-25 06:00", "2026-12-25 06:00:30",
06:00 (aujourd'hui) ; avec un décalage, comme les écrivent le CSV et le tableau :
2026-12-25T06:00:30+01:00, "2026-12-25 06:00:30 +0100" ; maintenant, aujourd'hui,
hier, demain (le jour entier) ; now, today, yesterday, tomorrow (minuit, comme pour
journalctl) ; -2h, +30min, "il y a 3 j", "dans 2 h", "3j ago" ; @SECONDES (depuis
1970). Une heure que le passage à l'heure d'hiver répète (02:30 fin octobre) prend
les deux ; un décalage (+02:00 ou +01:00) choisit l'une.
DURÉE : un nombre et une unité : ms, s, min, h ou j (jours) ; sans unité, des secondes.

Résultats : « lecture » (la ligne du pair), « échec » (un périphérique impossible
à ouvrir : son message), « interrompue » (fin sans ligne, par exemple arrêtée à sa
borne de temps).

Code de sortie :
  0   tout va bien (avec --verifier : dernière lecture assez récente)
  1   --verifier : aucune lecture, la dernière trop ancienne ou datée dans le futur,
      ou un journal abîmé
  2   ligne de commande incorrecte (option, date, durée, pair)
  3   journal illisible (journalctl absent, fichier ou dossier absent, tronqué, sans droits)
  4   le fichier SVG ne peut pas être écrit (dit avant toute sortie ; l'ancienne
      image reste alors entière)
  5   la configuration des pairs est absente ou incorrecte
)";
}
