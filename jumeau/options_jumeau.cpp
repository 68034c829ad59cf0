#include "jumeau/options_jumeau.h"

#include "scenario/options_pair.h"

lecture_options_jumeau lire_options_jumeau(const std::vector<std::string>& arguments) {
    options_jumeau lues;
    std::optional<std::string> ligne;
    bool fin_des_options = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool option = !fin_des_options && argument.size() > 1 && argument[0] == '-';
        if (!option) {
            if (ligne) {
                return {std::nullopt, "une seule ligne série, « " + argument + " » en trop"};
            }
            ligne = argument;
            continue;
        }
        std::string erreur;
        switch (lire_option_pair(arguments, i, lues.choisi, erreur)) {
            case lecture_option::lue:
                continue;
            case lecture_option::fausse:
                return {std::nullopt, erreur};
            case lecture_option::autre:
                break;
        }
        if (argument == "--") {
            fin_des_options = true;
        } else if (argument == "--aide" || argument == "--help") {
            lues.aide = true;
        } else if (argument == "--trace" || argument == "--vcd") {
            if (i + 1 >= arguments.size()) {
                return {std::nullopt, valeur_manquante(argument)};  // as for the peer's options
            }
            (argument == "--trace" ? lues.fichier_trace : lues.fichier_vcd) = arguments[++i];
        } else {
            return {std::nullopt, "option non reconnue « " + argument + " »"};
        }
    }
    if (!ligne && !lues.aide) {
        return {std::nullopt, "ligne série manquante : un périphérique série ou le chemin d'une prise"};
    }
    lues.ligne = ligne.value_or("");
    return {lues, {}};
}

std::string texte_aide_jumeau() {
    return R"(Utilisation : quento-jumeau [OPTION]... [--] LIGNE
Joue, en temps réel, tout ce qu'une carte centrale Quento voit sur son UART : son
propre module Bluetooth, la radio et une carte périphérique (son module, sa puce
d'horloge, son capteur et le programme du nœud périphérique), tels que
quento-simulation les émule. Ce que la carte centrale envoie sur LIGNE va à son module
émulé ; ce que le module écrit part sur LIGNE au moment où il l'écrit. Ce qu'écrit le
programme du pair va sur la sortie standard et la sortie d'erreur.

LIGNE est
  un périphérique série, par exemple /dev/ttyUSB0 : ouvert en mode brut, 8N1, 115200
                        bauds, sans contrôle de flux, et rendu avec les réglages qu'il
                        avait ; le TX de l'adaptateur au RX du Pi (broche 10), son RX
                        au TX du Pi (broche 8), masse à masse, logique 3,3 V seulement
  ou le chemin d'une prise Unix : le jumeau y écoute (le fichier n'apparaît qu'une
                        fois l'écoute ouverte ; LIGNE.lock, à côté, est tenu tant qu'il
                        sert la prise, et seule une prise dont le verrou est libre est
                        remplacée) et sert la seule connexion qu'il accepte, celle de
                        QEMU par exemple : -chardev socket,id=ID,path=LIGNE
                        Prenez-la dans un dossier à vous, $XDG_RUNTIME_DIR/quento.sock :
                        dans /tmp, un autre utilisateur peut prendre le nom d'abord,
                        et QEMU parlerait à sa prise

Une ligne série ne porte aucune GPIO : les lignes de réveil de la centrale (GPIO 17
et 22, broches 11 et 15) sont prises hautes et sa ligne de mode données (GPIO 27,
broche 13) basse, comme le programme central les met.

Le pair :
)" + aide_options_pair(rubrique_option::pair) +
           R"(
L'échange :
)" + aide_options_pair(rubrique_option::echange) +
           R"(
La radio :
)" + aide_options_pair(rubrique_option::radio) +
           R"(
Les modules :
)" + aide_options_pair(rubrique_option::modules) +
           R"(
Sorties :
  --trace FICHIER       écrit dans FICHIER la chronologie des deux cartes, en secondes
                        d'horloge depuis la connexion de la ligne : ce que la carte
                        centrale a envoyé, ce que chaque module a écrit ou fait sur la
                        radio, ce que le programme du pair a fait sur sa carte et écrit
  --vcd FICHIER         écrit ce que capterait un analyseur logique, en Value Change
                        Dump (GTKWave, PulseView, sigrok-cli), dans le même temps : les
                        deux sens de l'UART de chaque carte bit à bit (uart_tx : de la
                        carte au module, uart_rx : du module à la carte, 115200 bauds
                        8N1), les lignes GPIO 17, 27 et 22 du pair (broches 11, 13 et
                        15 ; signaux broche0, broche2, broche3), l'état de chaque module
                        par son nom ; les octets de la centrale tels qu'ils arrivent
  --aide, --help        ce texte
  --                    la fin des options : ce qui suit est LIGNE, même s'il commence
                        par un tiret

DURÉE : un nombre et une unité : ms, s, min, h ou j (jours) ; sans unité, des secondes.

Il s'arrête quand le programme du pair a fini (un pair en bonne santé passe encore
quelque quatre minutes en attentes de lecture après l'échange, comme sur une vraie
carte), sur SIGINT, SIGTERM ou SIGHUP, ou quand l'autre bout de la ligne s'en va. Une
ligne qui ne prend plus rien pendant 5 s est signalée sur la sortie d'erreur ; ce qui
est à y écrire attend, et le reste de l'installation continue.

Code de sortie :
  0   le programme du pair a fini, ou le jumeau a reçu l'ordre de s'arrêter
  2   ligne de commande incorrecte, ou fichier de chronologie ou de capture impossible
      à créer
  3   la ligne ne peut être ouverte
  4   l'autre bout de la ligne est parti, ou la ligne est en erreur
  5   le système refuse ce que le jumeau demande pour tourner (un descripteur,
      une attente), ou l'écriture de la chronologie ou de la capture a échoué en
      cours de route (disque plein) : la course a eu lieu, le fichier n'est pas entier
)";
}
