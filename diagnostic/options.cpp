#include "diagnostic/options.h"

namespace {

constexpr const char* programme = "quento-diagnostic";

lecture_options refus(const std::string& raison) {
    return {false, false, false,
            std::string(programme) + " : " + raison + "\nEssayez « " + programme + " --aide ».\n"};
}

}  // namespace

lecture_options lire_options(const std::vector<std::string>& arguments) {
    lecture_options lues;
    for (const std::string& argument : arguments) {
        if (argument == "--aide" || argument == "--help") {
            lues.aide = true;
        } else if (argument == "--version") {
            lues.version = true;
        } else if (argument.starts_with("-")) {
            return refus("option non reconnue « " + argument + " »");
        } else {
            return refus("argument en trop « " + argument + " »");
        }
    }
    return lues;
}

std::string texte_aide() {
    return R"(Utilisation : quento-diagnostic [--aide | --version]
Vérifie ce que quento-centrale ou quento-peripherique trouvera sur cette carte, une
ligne par vérification, sans rien y changer : rien n'est écrit sur les périphériques,
aucune ligne GPIO n'est demandée, le port série n'est pas ouvert.

  - /dev/ttyAMA0 : présent, pas pris par le Bluetooth de la carte, pas la console
    du noyau, accessible en lecture et en écriture, ouvert par aucun autre processus ;
  - /dev/i2c-1 : présent et accessible ; aux adresses 0x68 (puce d'horloge) et 0x48
    (capteur de température), aucun pilote du noyau et un périphérique qui répond à
    une lecture ;
  - la puce GPIO du Raspberry Pi et ses lignes 17, 22 et 27, libres ;
  - les groupes de l'utilisateur (dialout, i2c, gpio ou ceux des périphériques).

Chaque ligne commence par « ok », « ÉCHEC » ou « sauté » (vérification impossible
après un échec plus haut) ; la dernière fait le bilan.
Sans les droits de root, seuls vos propres processus sont visibles.

  --aide, --help   ce texte
  --version        la version

Code de sortie :
  0   toutes les vérifications ont réussi
  1   au moins une a échoué
  2   ligne de commande incorrecte
)";
}
