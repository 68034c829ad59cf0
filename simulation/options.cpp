#include "simulation/options.h"

#include <array>
#include <string_view>

#include "emulation/options_pair.h"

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

}  // namespace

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
                const auto n = lire_entier(*v);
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
