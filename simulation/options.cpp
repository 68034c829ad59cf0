#include "simulation/options.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "scenario/options_pair.h"

namespace {

struct panne_nommee {
    std::string_view nom;
    panne_centrale panne;
};
constexpr std::array<panne_nommee, 4> pannes{{
    {"horloge", panne_centrale::horloge},
    {"capteur", panne_centrale::capteur},
    {"wiringpi", panne_centrale::wiringpi},
    {"port", panne_centrale::port},
}};

struct vue_nommee {
    std::string_view option;
    vue_demandee vue;
};
constexpr std::array<vue_nommee, 3> vues{{
    {"--trace", vue_demandee::trace},
    {"--vcd", vue_demandee::capture},
    {"--chronogramme", vue_demandee::chronogramme},
}};

struct unite_taille {
    char suffixe;
    std::uint64_t octets;
};
constexpr std::array<unite_taille, 3> unites_taille{{{'k', 1024}, {'M', 1024 * 1024}, {'G', 1024 * 1024 * 1024}}};

}  // namespace

std::optional<std::uint64_t> lire_taille(const std::string& texte) {
    std::uint64_t facteur = 1;
    std::string chiffres = texte;
    for (const auto& u : unites_taille) {
        if (!texte.empty() && texte.back() == u.suffixe) {
            facteur = u.octets;
            chiffres.pop_back();
        }
    }
    if (chiffres.empty() || chiffres.find_first_not_of("0123456789") != std::string::npos || chiffres.size() > 12) {
        return std::nullopt;
    }
    const std::uint64_t taille = std::stoull(chiffres) * facteur;  // 12 digits times 2^30: within 64 bits
    if (taille == 0) {
        return std::nullopt;
    }
    return taille;
}

lecture_options lire_options(const std::vector<std::string>& arguments) {
    options_simulation lues;
    scenario& s = lues.choisi;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        const auto valeur = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) {
                return std::nullopt;
            }
            return arguments[++i];
        };
        const auto manque = [&] { return lecture_options{std::nullopt, valeur_manquante(option)}; };
        const auto invalide = [&](const std::string& v) {
            return lecture_options{std::nullopt, valeur_invalide(option, v)};
        };

        std::string erreur;
        switch (lire_option_pair(arguments, i, s, erreur)) {
            case lecture_option::lue:
                continue;
            case lecture_option::fausse:
                return lecture_options{std::nullopt, erreur};
            case lecture_option::autre:
                break;
        }
        if (option == "--aide" || option == "--help") {
            lues.aide = true;
        } else if (option == "--sans-module") {
            s.module_central = false;
        } else if (option == "--synchronisation") {
            s.echange = echange_installation::synchronisation;
        } else if (const auto vue = std::find_if(vues.begin(), vues.end(),
                                                 [&](const vue_nommee& v) { return v.option == option; });
                   vue != vues.end()) {
            const auto v = valeur();
            if (!v) {
                return manque();
            }
            // Given twice, the last one counts.
            std::erase_if(lues.sorties, [&](const sortie_demandee& d) { return d.vue == vue->vue; });
            lues.sorties.push_back({vue->vue, option, *v});
        } else if (option == "--panne" || option == "--tentatives" || option == "--duree" || option == "--taille-max") {
            const auto v = valeur();
            if (!v) {
                return manque();
            }
            if (option == "--duree") {
                const auto d = lire_duree(*v);
                if (!d) {
                    return invalide(*v);
                }
                s.duree_max = *d;
            } else if (option == "--panne") {
                bool trouvee = false;
                for (const auto& p : pannes) {
                    if (p.nom == *v) {
                        s.panne = p.panne;
                        trouvee = true;
                    }
                }
                if (!trouvee) {
                    return invalide(*v);
                }
            } else if (option == "--tentatives") {
                const auto n = lire_entier(*v);
                if (!n || *n < 1) {
                    return invalide(*v);
                }
                s.limite_tentatives = static_cast<std::uint64_t>(*n);
            } else {
                const auto taille = lire_taille(*v);
                if (!taille) {
                    return invalide(*v);
                }
                lues.taille_max = *taille;
            }
        } else {
            return lecture_options{std::nullopt, "option inconnue : " + option};
        }
    }
    return lecture_options{lues, {}};
}

std::string texte_aide() {
    return R"(Utilisation : quento-simulation [OPTION]...
Exécute le programme central de Quento sur une installation simulée de deux cartes,
en temps virtuel, et affiche exactement ce que le programme central affiche sur sa
sortie standard et sa sortie d'erreur. Finit avec le statut du programme central.

Sans option : une installation saine. Le pair est une carte périphérique à portée qui
démarre avec la centrale, envoie sa température et arrête son module ; la ligne de
résultat donne la donnée, le chiffre du signal et l'adresse du pair, par exemple
    21.5	-79	001EC0A1B2C3

Le pair :
)" + aide_options_pair(rubrique_option::pair) + R"(
La carte centrale :
  --sans-module         rien sur le port série de la centrale
  --panne APPAREIL      un appareil qu'on ne peut ouvrir : horloge (puce d'horloge),
                        capteur, wiringpi (bibliothèque GPIO), port (port série)

L'échange :
)" + aide_options_pair(rubrique_option::echange) + R"(
La radio :
)" + aide_options_pair(rubrique_option::radio) + R"(
Les modules :
)" + aide_options_pair(rubrique_option::modules) + R"(
Bornes (la course s'arrête à la première atteinte) :
  --tentatives N        au plus N tentatives du programme central
  --duree DURÉE         au plus ce temps virtuel (1h)
  Une fois le programme central fini, celui du pair a encore 10min de temps
  virtuel pour finir aussi.

Vues (chacune écrite à côté de son fichier, mise en place à la fin) :
  --trace FICHIER       écrit dans FICHIER le déroulé des deux cartes : temps virtuel,
                        carte, ce que chaque programme a fait (broches, octets envoyés
                        et lus, pauses, registres), ce que chaque module a affiché ou
                        fait sur la radio, et ce que chaque programme a affiché
  --vcd FICHIER         écrit ce qu'un analyseur logique aurait capté sur les deux
                        cartes, en Value Change Dump (GTKWave, PulseView, sigrok-cli) :
                        par carte les lignes GPIO 17, 27 et 22 (broches 11, 13 et 15 ;
                        signaux broche0, broche2 et broche3), les deux sens de l'UART
                        bit à bit (uart_tx : du programme au module, uart_rx : du
                        module au programme, 115200 bauds 8N1) et l'état du module
  --chronogramme FICHIER
                        dessine les deux cartes et la radio sur une ligne de temps, en
                        image SVG : commandes et réponses en flèches, pauses et délais
                        de lecture en barres, longues attentes repliées
  --taille-max TAILLE   la trace et la capture s'arrêtent à cette taille, à la fin
                        d'une ligne, et le disent (1G)
  --aide, --help        ce texte

DURÉE : un nombre et une unité : ms, s, min, h ou j (jours) ; sans unité, des secondes.
TAILLE : un nombre d'octets, ou suivi de k, M ou G (1024, 1024², 1024³ octets).

Statut de sortie :
  0   le programme central a fini normalement
  1   le programme central n'a pu ouvrir un appareil
  2   ligne de commande fausse, configuration (--config) fausse, ou fichier d'une vue
      impossible à écrire
  3   la borne de tentatives a été atteinte
  4   la borne de temps virtuel a été atteinte d'abord
  5   l'écriture d'une vue a échoué en cours de route (l'ancien fichier reste entier)
  6   avec --config, le programme central n'a lu qu'une partie de ses pairs
)";
}
