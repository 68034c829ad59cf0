#include "scenario/options_pair.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "commun/configuration_centrale.h"
#include "commun/valeurs.h"
#include "emulation/jeu_commandes.h"
#include "emulation/voisins.h"

namespace {

constexpr int signal_min = -255;  // the scan line has two hexadecimal digits for it
constexpr int signal_max = 0;
constexpr long long graine_max = 4294967295;  // the engine's seed is 32 bits
// Bounds of the timings a user may change: long enough for any fault worth showing, short
// enough that no sum of them overflows the virtual clock.
constexpr instant etablissement_max = secondes(60);
constexpr instant latence_max = secondes(60);
constexpr instant redemarrage_max = secondes(600);

// A duration in [min, max] into `champ`.
bool duree_bornee(instant& champ, const std::string& v, instant min, instant max) {
    const auto d = lire_duree(v);
    champ = d.value_or(0);
    return d && *d >= min && *d <= max;
}

bool adresse_valide(const std::string& texte) {
    if (texte.size() != chiffres_adresse) {
        return false;
    }
    for (const char c : texte) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// The options of the peer and the exchange.
struct option_pair {
    std::string_view nom;
    std::string_view valeur;  // what --help calls its value; empty: the option takes none
    rubrique_option rubrique;
    std::string_view aide;    // its --help text, one line per line
    // false for a value it cannot take, with the error said, or left empty for the usual one
    bool (*appliquer)(scenario& s, const std::string& valeur, std::string& erreur);
};

constexpr std::array<option_pair, 18> options_pair{{
    {"--adresse", "HEX12", rubrique_option::pair, "l'adresse du pair, 12 chiffres hexadécimaux (001EC0A1B2C3)",
     [](scenario& s, const std::string& v, std::string&) {
         s.adresse_pair = v;
         s.adresse_pair_donnee = true;
         return adresse_valide(v);
     }},
    {"--signal", "DBM", rubrique_option::pair, "le signal auquel la centrale l'entend, de -255 à 0 (-79)",
     [](scenario& s, const std::string& v, std::string&) {
         const auto n = lire_entier(v);
         s.signal_pair = n ? static_cast<int>(*n) : 0;
         return n && *n >= signal_min && *n <= signal_max;
     }},
    {"--temperature", "DEG", rubrique_option::pair, "la température que lit son capteur, en degrés (21.5)",
     [](scenario& s, const std::string& v, std::string&) {
         const auto n = lire_nombre(v);
         s.temperature_pair = n.value_or(0);
         return n.has_value();
     }},
    {"--retard", "DURÉE", rubrique_option::pair,
     "son programme démarre avec ce retard (0) ; chaque tentative\n"
     "de la centrale qui ne trouve personne finit par\n"
     "\"Problèmes de connexion\"",
     [](scenario& s, const std::string& v, std::string&) {
         const auto d = lire_duree(v);
         s.retard_pair = d.value_or(0);
         return d.has_value();
     }},
    {"--peripheriques", "N", rubrique_option::pair,
     "N cartes périphériques, de 1 à 8 (1) : le pair, puis d'autres\n"
     "pièces, chacune son adresse, son signal et sa température",
     [](scenario& s, const std::string& v, std::string&) {
         const auto n = lire_entier(v);
         s.peripheriques = static_cast<std::size_t>(n.value_or(0));
         return n && *n >= 1 && *n <= static_cast<long long>(peripheriques_max);
     }},
    {"--config", "FICHIER", rubrique_option::pair,
     "la configuration de la centrale (/etc/quento/centrale.conf) :\n"
     "les cartes périphériques prennent les adresses de ses pairs,\n"
     "dans l'ordre ; la simulation la donne aussi à sa centrale",
     [](scenario& s, const std::string& v, std::string& erreur) {
         auto lecture = charger_configuration_centrale(v);
         if (!lecture.configuration) {
             erreur = lecture.erreur;
             return false;
         }
         s.configuration = std::move(lecture.configuration);
         s.fichier_configuration = v;
         return true;
     }},
    {"--sans-pair", "", rubrique_option::pair, "aucun pair",
     [](scenario& s, const std::string&, std::string&) {
         s.pair_present = false;
         return true;
     }},
    {"--pair-muet", "", rubrique_option::pair, "un pair qui se connecte mais n'envoie jamais sa donnée",
     [](scenario& s, const std::string&, std::string&) {
         s.pair_muet = true;
         return true;
     }},
    {"--synchronisation", "", rubrique_option::echange,
     "le transfert de la date à la place : la centrale donne sa\n"
     "date au pair, qui en règle sa puce d'horloge",
     [](scenario& s, const std::string&, std::string&) {
         s.echange = echange_installation::synchronisation;
         return true;
     }},
    {"--decouverte", "DURÉE", rubrique_option::radio,
     "le temps que met le module central à entendre les annonces\n"
     "du pair (30ms) ; la centrale arrête son balayage 100ms après\n"
     "l'avoir lancé",
     [](scenario& s, const std::string& v, std::string&) {
         const auto d = lire_duree(v);
         s.decouverte = d.value_or(0);
         return d.has_value();
     }},
    {"--graine", "N", rubrique_option::radio,
     "des délais radio au hasard, de graine N (0 à 4294967295) :\n"
     "chacun (découverte, établissement du lien, latence des\n"
     "données) tiré entre la moitié et une fois et demie sa valeur ;\n"
     "le même N, la même course",
     [](scenario& s, const std::string& v, std::string&) {
         const auto n = lire_entier(v);
         s.graine = static_cast<std::uint32_t>(n.value_or(0));
         return n && *n >= 0 && *n <= graine_max;
     }},
    {"--intervalle-annonce", "DURÉE", rubrique_option::radio,
     "le pair ne s'entend qu'à ses annonces, une toutes les\n"
     "DURÉE (20ms à 10.24s ; 100ms est celui du module), chacune\n"
     "retardée de 0 à 10 ms au hasard sous --graine : le balayage de\n"
     "100 ms de la centrale peut tomber entre deux ; --decouverte\n"
     "ne sert plus",
     [](scenario& s, const std::string& v, std::string&) {
         instant d = 0;
         const bool valide =
             duree_bornee(d, v, temps_liaison::intervalle_annonce_min, temps_liaison::intervalle_annonce_max);
         s.intervalle_annonce = d;
         return valide;
     }},
    {"--voisins", "N", rubrique_option::radio,
     "N autres appareils à portée, de 0 à 100 (0) : téléviseur,\n"
     "téléphone, balise, montre, ampoule, enceinte, à tour de\n"
     "rôle ; certains s'entendent avant le pair, aucun n'ouvre MLDP",
     [](scenario& s, const std::string& v, std::string&) {
         const auto n = lire_entier(v);
         s.voisins = static_cast<unsigned>(n.value_or(0));
         return n && *n >= 0 && *n <= voisins_max;
     }},
    {"--etablissement", "DURÉE", rubrique_option::radio,
     "de \"E,0,...\" à la liaison, jusqu'à 60s (40ms)",
     [](scenario& s, const std::string& v, std::string&) { return duree_bornee(s.etablissement, v, 0, etablissement_max); }},
    {"--latence", "DURÉE", rubrique_option::radio,
     "en mode données, d'un module à l'autre, jusqu'à 60s (10ms)",
     [](scenario& s, const std::string& v, std::string&) { return duree_bornee(s.latence, v, 0, latence_max); }},
    {"--cts-flottant", "", rubrique_option::modules,
     "l'entrée CTS du module central flotte : une fois son\n"
     "contrôle de flux en marche (dès son premier redémarrage), il\n"
     "n'envoie plus rien ; chaque tentative finit en \"Problèmes de\n"
     "connexion\"",
     [](scenario& s, const std::string&, std::string&) {
         s.cts_flottant = true;
         return true;
     }},
    {"--reveil-materiel", "", rubrique_option::modules,
     "la ligne de réveil matériel (GPIO 22, broche 15) compte, comme le dit le\n"
     "manuel du module : la ligne de réveil basse affiche \"END\",\n"
     "le module ne dort que si l'autre est basse aussi, et endormi\n"
     "il garde sa liaison et continue de s'annoncer",
     [](scenario& s, const std::string&, std::string&) {
         s.reveil_materiel = true;
         return true;
     }},
    {"--redemarrage", "DURÉE", rubrique_option::modules,
     "un redémarrage du module, de \"Reboot\" à \"CMD\", jusqu'à\n"
     "10min (1s) ; ce qui arrive pendant est perdu",
     [](scenario& s, const std::string& v, std::string&) { return duree_bornee(s.redemarrage, v, 0, redemarrage_max); }},
}};

constexpr std::size_t colonne_aide = 24;  // where the text of an option's --help line starts

}  // namespace

std::string valeur_manquante(const std::string& option) { return "l'option " + option + " demande une valeur"; }

std::string valeur_invalide(const std::string& option, const std::string& valeur) {
    return "valeur invalide pour " + option + " : " + valeur;
}

lecture_option lire_option_pair(const std::vector<std::string>& arguments, std::size_t& i, scenario& s,
                                std::string& erreur) {
    const std::string& option = arguments[i];
    const auto trouvee = std::find_if(options_pair.begin(), options_pair.end(),
                                      [&](const option_pair& o) { return o.nom == option; });
    if (trouvee == options_pair.end()) {
        return lecture_option::autre;
    }
    std::string valeur;
    if (!trouvee->valeur.empty()) {
        if (i + 1 >= arguments.size()) {
            erreur = valeur_manquante(option);
            return lecture_option::fausse;
        }
        valeur = arguments[++i];
    }
    scenario essai = s;  // a wrong value leaves the scenario as it was
    std::string explication;
    if (!trouvee->appliquer(essai, valeur, explication)) {
        erreur = explication.empty() ? valeur_invalide(option, valeur) : explication;
        return lecture_option::fausse;
    }
    s = essai;
    return lecture_option::lue;
}

std::string aide_options_pair(rubrique_option rubrique) {
    std::string texte;
    for (const option_pair& o : options_pair) {
        if (o.rubrique != rubrique) {
            continue;
        }
        std::string tete = std::string("  ").append(o.nom);
        if (!o.valeur.empty()) {
            tete.append(1, ' ').append(o.valeur);
        }
        // Padded by characters, not bytes: "DURÉE" is five columns wide.
        const auto largeur = static_cast<std::size_t>(std::count_if(
            tete.begin(), tete.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
        if (largeur >= colonne_aide) {
            texte += tete + '\n';  // too long for its text beside it: the text goes beneath
            tete.clear();
        }
        tete.append(largeur < colonne_aide ? colonne_aide - largeur : colonne_aide, ' ');
        std::string_view reste = o.aide;
        for (bool premiere = true; !reste.empty(); premiere = false) {
            const std::size_t fin = std::min(reste.find('\n'), reste.size());
            texte += premiere ? tete : std::string(colonne_aide, ' ');
            texte.append(reste.substr(0, fin));
            texte += '\n';
            reste.remove_prefix(std::min(fin + 1, reste.size()));
        }
    }
    return texte;
}

