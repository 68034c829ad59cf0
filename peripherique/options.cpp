/*
 * Maps the program's arguments, its own name already removed, to one action or to a one-line
 * refusal. The option table ties each spelling to its action, and the parser looks an argument up
 * there. The usage line and the help text are written apart from the table, so a new option has to
 * be added to all three.
 */
#include "peripherique/options.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view utilisation =
    "utilisation : quento-peripherique [--adresse | --aide | --version]";

// The count must equal the number of entries: a larger one would leave an empty text at the end,
// which an empty argument would match and so start an exchange.
constexpr std::array<std::pair<std::string_view, action_peripherique>, 4> options{{
    {"--adresse", action_peripherique::adresse},
    {"--aide", action_peripherique::aide},
    {"--help", action_peripherique::aide},
    {"--version", action_peripherique::version},
}};

lecture_options_peripherique refus(const std::string& raison) {
    return {std::nullopt, "quento-peripherique : " + raison + " ; " + std::string(utilisation) + "\n"};
}

}  // namespace

lecture_options_peripherique lire_options_peripherique(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return {action_peripherique::echange, {}};
    }
    // One action a run: a second argument is refused rather than guessed at.
    if (arguments.size() > 1) {
        return refus("un seul argument à la fois");
    }
    // The whole text must match: "--aid" and an empty argument are both refused.
    for (const auto& [texte, action] : options) {
        if (arguments[0] == texte) {
            return {action, {}};
        }
    }
    return refus("argument inconnu « " + arguments[0] + " »");
}

std::string aide_peripherique() {
    // The exit codes in this text repeat the values of the statut_ constants by hand.
    return R"(Utilisation : quento-peripherique [--adresse | --aide | --version]
Le programme de la carte périphérique d'une installation Quento.

Sans argument, il configure le module Bluetooth pour le rôle périphérique, attend la
liaison de la centrale, lui envoie la température de cette carte, règle sa puce d'horloge
à la date que la centrale envoie, arrête le module et termine : c'est ce que lance le
service quento-peripherique.service.

  --adresse        demande au module son adresse et l'écrit (12 chiffres hexadécimaux,
                   001EC0A1B2C3), celle qu'on donne à la centrale ; le service doit être
                   arrêté : systemctl stop quento-peripherique.service
  --aide, --help   ce texte
  --version        la version du programme

Code de sortie :
  0   échange terminé, ou adresse écrite
  1   un périphérique n'a pas pu être ouvert, ou le port est tenu par un autre programme
  2   ligne de commande incorrecte
  3   le module n'a pas donné son adresse
)";
}
