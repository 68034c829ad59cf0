#include "simulation/options.h"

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

}  // namespace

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
        const auto manque = [&] { return lecture_options{std::nullopt, "option " + option + " needs a value"}; };
        const auto invalide = [&](const std::string& v) {
            return lecture_options{std::nullopt, "invalid value for " + option + ": " + v};
        };

        if (option == "--aide" || option == "--help") {
            lues.aide = true;
        } else if (option == "--sans-pair") {
            s.pair_present = false;
        } else if (option == "--pair-muet") {
            s.pair_muet = true;
        } else if (option == "--sans-module") {
            s.module_central = false;
        } else if (option == "--synchronisation") {
            s.echange = echange_installation::synchronisation;
        } else if (option == "--adresse" || option == "--signal" || option == "--temperature" ||
                   option == "--retard" || option == "--panne" || option == "--tentatives" ||
                   option == "--duree" || option == "--trace" || option == "--vcd" ||
                   option == "--chronogramme" || option == "--decouverte" || option == "--graine") {
            const auto v = valeur();
            if (!v) {
                return manque();
            }
            if (option == "--adresse") {
                if (!adresse_valide(*v)) {
                    return invalide(*v);
                }
                s.adresse_pair = *v;
            } else if (option == "--signal") {
                const auto n = entier(*v);
                if (!n || *n < signal_min || *n > signal_max) {
                    return invalide(*v);
                }
                s.signal_pair = static_cast<int>(*n);
            } else if (option == "--temperature") {
                const auto n = nombre(*v);
                if (!n) {
                    return invalide(*v);
                }
                s.temperature_pair = *n;
            } else if (option == "--retard" || option == "--duree") {
                const auto d = lire_duree(*v);
                if (!d) {
                    return invalide(*v);
                }
                (option == "--retard" ? s.retard_pair : s.duree_max) = *d;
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
            } else if (option == "--decouverte") {
                const auto d = lire_duree(*v);
                if (!d) {
                    return invalide(*v);
                }
                s.decouverte = *d;
            } else if (option == "--graine") {
                const auto n = entier(*v);
                if (!n || *n < 0 || *n > graine_max) {
                    return invalide(*v);
                }
                s.graine = static_cast<std::uint32_t>(*n);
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
  --adresse HEX12       the peer's address, 12 hexadecimal digits (001EC0A1B2C3)
  --signal DBM          the signal at which the central hears it, -255 to 0 (-79)
  --temperature DEG     the temperature its sensor reads, in degrees (21.5)
  --retard DURATION     its program starts this late (0); each attempt of the
                        central that finds nobody ends in "Problèmes de connexion"
  --sans-pair           no peer at all
  --pair-muet           a peer that connects but never sends its payload

The central board:
  --sans-module         nothing on the central's serial port
  --panne DEVICE        a device that cannot be opened: horloge (clock chip),
                        capteur (sensor), wiringpi (GPIO library), port (serial port)

The exchange:
  --synchronisation     the date transfer instead: the central gives the peer its
                        date and the peer sets its clock chip from it

The radio:
  --decouverte DURATION how long the central's module takes to hear the peer
                        advertising (30ms); the central stops its scan 100ms after
                        starting it
  --graine N            random jitter, seeded with N (0 to 4294967295): each radio
                        delay (discovery, link set-up, data latency) drawn between
                        half and one and a half its value; the same N, the same run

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
