#include "publication/options.h"

#include <string_view>

const char* const texte_aide =
    "Usage : quento-publication [OPTION]...\n"
    "Publie chaque exécution de quento-centrale, lue dans le journal (espace de noms quento),\n"
    "sur un courtier MQTT, avec la découverte de Home Assistant.\n"
    "\n"
    "  --config FICHIER      la configuration (par défaut /etc/quento/publication.conf)\n"
    "  --fichier FICHIER     lire ce fichier de journal (comme journalctl --file)\n"
    "  --repertoire DOSSIER  lire les fichiers de journal de ce dossier (journalctl --directory)\n"
    "  --etat DOSSIER        où garder le curseur (par défaut $STATE_DIRECTORY)\n"
    "  --une-fois            publier ce qui est nouveau, puis finir\n"
    "  --aide, --help        cette aide\n"
    "  --version             la version\n"
    "\n"
    "Statuts : 0 publié (ou publication désactivée), 1 journal ou curseur inutilisable,\n"
    "2 ligne de commande incorrecte, 3 configuration absente ou fausse, 4 courtier injoignable\n"
    "(--une-fois), 5 utilisateur ou mot de passe refusé (--une-fois).\n";

namespace {

struct option_valeur {
    std::string_view nom;
    std::string options_publication::*champ;
};

}  // namespace

lecture_options lire_options(const std::vector<std::string>& arguments) {
    lecture_options lecture;
    options_publication& o = lecture.options;
    const option_valeur avec_valeur[] = {
        {"--config", &options_publication::configuration},
        {"--etat", &options_publication::etat},
    };
    auto erreur = [&](const std::string& texte) {
        lecture.erreur = "quento-publication : " + texte + "\nEssayez « quento-publication --aide ».";
        return lecture;
    };
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        std::string valeur;
        bool valeur_jointe = false;
        if (const std::size_t egal = argument.find('='); argument.starts_with("--") && egal != std::string::npos) {
            valeur = argument.substr(egal + 1);
            argument.resize(egal);
            valeur_jointe = true;
        }
        auto prendre = [&](std::string& cible) -> bool {
            if (!valeur_jointe) {
                if (i + 1 >= arguments.size()) {
                    return false;
                }
                valeur = arguments[++i];
            }
            cible = valeur;
            return true;
        };
        if (argument == "--aide" || argument == "--help") {
            o.aide = true;
            continue;
        }
        if (argument == "--version") {
            o.version = true;
            continue;
        }
        if (argument == "--une-fois") {
            if (valeur_jointe) {
                return erreur("l'option « --une-fois » ne prend pas de valeur");
            }
            o.une_fois = true;
            continue;
        }
        std::string* cible = nullptr;
        for (const option_valeur& option : avec_valeur) {
            if (argument == option.nom) {
                cible = &(o.*option.champ);
            }
        }
        if (argument == "--fichier" || argument == "--repertoire") {
            if (o.source.type != source_journal::genre::espace_de_noms) {
                return erreur("« --fichier » et « --repertoire » : l'un ou l'autre");
            }
            o.source.type = argument == "--fichier" ? source_journal::genre::fichier : source_journal::genre::repertoire;
            cible = &o.source.chemin;
        }
        if (cible == nullptr) {
            return erreur("option inconnue « " + arguments[i] + " »");
        }
        if (!prendre(*cible) || cible->empty()) {
            return erreur("l'option « " + argument + " » demande une valeur");
        }
    }
    return lecture;
}
