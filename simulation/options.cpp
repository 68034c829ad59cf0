#include "simulation/options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "simulation/jeu_commandes.h"

namespace {

struct unite_duree {
    std::string_view suffixe;
    double microsecondes;
};
// Longest suffixes first: "ms" and "min" before "s" and "m"-less ones.
constexpr std::array<unite_duree, 5> unites{{
    {"min", 60e6},
    {"ms", 1e3},
    {"s", 1e6},
    {"h", 3600e6},
    {"j", 86400e6},
}};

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

constexpr int signal_min = -255;  // the scan line has two hexadecimal digits for it
constexpr int signal_max = 0;
constexpr long long graine_max = 4294967295;  // the engine's seed is 32 bits

std::optional<double> nombre(const std::string& texte) {
    if (texte.empty()) {
        return std::nullopt;
    }
    char* fin = nullptr;
    const double valeur = std::strtod(texte.c_str(), &fin);
    if (fin != texte.c_str() + texte.size() || !std::isfinite(valeur)) {
        return std::nullopt;
    }
    return valeur;
}

std::optional<long long> entier(const std::string& texte) {
    if (texte.empty()) {
        return std::nullopt;
    }
    char* fin = nullptr;
    errno = 0;
    const long long valeur = std::strtoll(texte.c_str(), &fin, 10);
    if (fin != texte.c_str() + texte.size() || errno != 0) {
        return std::nullopt;
    }
    return valeur;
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

std::string valeur_manquante(const std::string& option) { return "option " + option + " needs a value"; }

std::string valeur_invalide(const std::string& option, const std::string& valeur) {
    return "invalid value for " + option + ": " + valeur;
}

// The options of the peer and the exchange. `appliquer` is false for a value it cannot take.
struct option_pair {
    std::string_view nom;
    std::string_view valeur;  // what --help calls its value; empty: the option takes none
    rubrique_option rubrique;
    std::string_view aide;    // its --help text, one line per line
    bool (*appliquer)(scenario& s, const std::string& valeur);
};

constexpr std::array<option_pair, 9> options_pair{{
    {"--adresse", "HEX12", rubrique_option::pair, "the peer's address, 12 hexadecimal digits (001EC0A1B2C3)",
     [](scenario& s, const std::string& v) {
         s.adresse_pair = v;
         return adresse_valide(v);
     }},
    {"--signal", "DBM", rubrique_option::pair, "the signal at which the central hears it, -255 to 0 (-79)",
     [](scenario& s, const std::string& v) {
         const auto n = entier(v);
         s.signal_pair = n ? static_cast<int>(*n) : 0;
         return n && *n >= signal_min && *n <= signal_max;
     }},
    {"--temperature", "DEG", rubrique_option::pair, "the temperature its sensor reads, in degrees (21.5)",
     [](scenario& s, const std::string& v) {
         const auto n = nombre(v);
         s.temperature_pair = n.value_or(0);
         return n.has_value();
     }},
    {"--retard", "DURATION", rubrique_option::pair,
     "its program starts this late (0); each attempt of the\n"
     "central that finds nobody ends in \"Problèmes de connexion\"",
     [](scenario& s, const std::string& v) {
         const auto d = lire_duree(v);
         s.retard_pair = d.value_or(0);
         return d.has_value();
     }},
    {"--sans-pair", "", rubrique_option::pair, "no peer at all",
     [](scenario& s, const std::string&) {
         s.pair_present = false;
         return true;
     }},
    {"--pair-muet", "", rubrique_option::pair, "a peer that connects but never sends its payload",
     [](scenario& s, const std::string&) {
         s.pair_muet = true;
         return true;
     }},
    {"--synchronisation", "", rubrique_option::echange,
     "the date transfer instead: the central gives the peer its\n"
     "date and the peer sets its clock chip from it",
     [](scenario& s, const std::string&) {
         s.echange = echange_installation::synchronisation;
         return true;
     }},
    {"--decouverte", "DURATION", rubrique_option::radio,
     "how long the central's module takes to hear the peer\n"
     "advertising (30ms); the central stops its scan 100ms after\n"
     "starting it",
     [](scenario& s, const std::string& v) {
         const auto d = lire_duree(v);
         s.decouverte = d.value_or(0);
         return d.has_value();
     }},
    {"--graine", "N", rubrique_option::radio,
     "random jitter, seeded with N (0 to 4294967295): each radio\n"
     "delay (discovery, link set-up, data latency) drawn between\n"
     "half and one and a half its value; the same N, the same run",
     [](scenario& s, const std::string& v) {
         const auto n = entier(v);
         s.graine = static_cast<std::uint32_t>(n.value_or(0));
         return n && *n >= 0 && *n <= graine_max;
     }},
}};

constexpr std::size_t colonne_aide = 24;  // where the text of an option's --help line starts

}  // namespace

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
    if (!trouvee->appliquer(essai, valeur)) {
        erreur = valeur_invalide(option, valeur);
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
        tete.resize(std::max(colonne_aide, tete.size() + 1), ' ');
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

std::optional<instant> lire_duree(const std::string& texte) {
    double facteur = 1e6;
    std::string chiffres = texte;
    for (const auto& unite : unites) {
        if (texte.size() > unite.suffixe.size() && texte.ends_with(unite.suffixe)) {
            facteur = unite.microsecondes;
            chiffres = texte.substr(0, texte.size() - unite.suffixe.size());
            break;
        }
    }
    const auto valeur = nombre(chiffres);
    if (!valeur || *valeur < 0 || *valeur * facteur > 9e18) {
        return std::nullopt;
    }
    return static_cast<instant>(std::llround(*valeur * facteur));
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
        } else if (option == "--panne" || option == "--tentatives" || option == "--duree" || option == "--trace" ||
                   option == "--vcd" || option == "--chronogramme") {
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
                const auto n = entier(*v);
                if (!n || *n < 1) {
                    return invalide(*v);
                }
                s.limite_tentatives = static_cast<std::uint64_t>(*n);
            } else if (option == "--vcd") {
                lues.fichier_vcd = *v;
            } else if (option == "--chronogramme") {
                lues.fichier_chronogramme = *v;
            } else {
                lues.fichier_trace = *v;
            }
        } else {
            return lecture_options{std::nullopt, "unknown option: " + option};
        }
    }
    return lecture_options{lues, {}};
}

std::string texte_aide() {
    return R"(Usage: quento-simulation [OPTION]...
Runs the Quento central program on a simulated two-board installation, in virtual
time, and prints exactly what the central program prints on its standard output and
standard error. Exits with the central program's status.

With no option: a healthy installation. The peer is a peripheral board in range that
starts with the central, sends its temperature and stops its module; the result line
is the payload, the signal figure and the peer's address, e.g.
    21.5	-79	001EC0A1B2C3

The peer:
)" + aide_options_pair(rubrique_option::pair) + R"(
The central board:
  --sans-module         nothing on the central's serial port
  --panne DEVICE        a device that cannot be opened: horloge (clock chip),
                        capteur (sensor), wiringpi (GPIO library), port (serial port)

The exchange:
)" + aide_options_pair(rubrique_option::echange) + R"(

The radio:
)" + aide_options_pair(rubrique_option::radio) + R"(
Bounds (the run ends at the first one reached):
  --tentatives N        at most N attempts of the central program
  --duree DURATION      at most this much virtual time (1h)
  Once the central program has ended, the peer's program has 10min of virtual time
  left to end too.

Output:
  --trace FILE          writes a timeline of both boards to FILE: virtual time, board,
                        what each program did (lines, bytes sent and read, pauses,
                        registers), what each module printed or did on the radio,
                        and what each program printed
  --vcd FILE            writes what a logic analyzer on both boards would capture, as a
                        Value Change Dump (GTKWave, PulseView, sigrok-cli): per board
                        the GPIO lines 0, 2 and 3, both directions of the UART bit by
                        bit (uart_tx: program to module, uart_rx: module to program,
                        115200 baud 8N1) and the module's state by name
  --chronogramme FILE   draws both boards and the radio on a timeline, as an SVG picture:
                        commands and replies as arrows, pauses and read time-outs as
                        bars, long waits folded
  --aide, --help        this text

DURATION: a number and a unit: ms, s, min, h or j (days); no unit means seconds.

Exit status:
  0   the central program ended normally
  1   the central program could not open a device
  2   wrong command line
  3   the bound on attempts was reached
  4   the bound on virtual time was reached first
)";
}
