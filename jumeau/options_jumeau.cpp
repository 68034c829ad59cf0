#include "jumeau/options_jumeau.h"

#include "emulation/options_pair.h"

lecture_options_jumeau lire_options_jumeau(const std::vector<std::string>& arguments) {
    options_jumeau lues;
    std::optional<std::string> ligne;
    bool fin_des_options = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool option = !fin_des_options && argument.size() > 1 && argument[0] == '-';
        if (!option) {
            if (ligne) {
                return {std::nullopt, "one serial line only, not also " + argument};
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
                return {std::nullopt, "option " + argument + " needs a value"};
            }
            (argument == "--trace" ? lues.fichier_trace : lues.fichier_vcd) = arguments[++i];
        } else {
            return {std::nullopt, "unknown option: " + argument};
        }
    }
    if (!ligne && !lues.aide) {
        return {std::nullopt, "missing serial line: a serial device or a socket path"};
    }
    lues.ligne = ligne.value_or("");
    return {lues, {}};
}

std::string texte_aide_jumeau() {
    return R"(Usage: quento-jumeau [OPTION]... LINE
Plays, on the wall clock, everything a Quento central board sees on its UART: its own
Bluetooth module, the radio, and a peripheral board (its module, clock chip, sensor and
the peripheral node's program), as quento-simulation emulates them. What the central
board sends on LINE goes to its emulated module; what the module prints goes out on
LINE when it prints it. What the peer's program prints goes to standard output and
standard error.

LINE is either
  a serial device, e.g. /dev/ttyUSB0: opened raw, 8N1, 115200 baud, without flow
                        control, and given back with its settings as it found them;
                        wire the adapter's TX to the Pi's RX (header pin 10), its RX
                        to the Pi's TX (pin 8), ground to ground, 3.3 V logic only
  or a Unix socket path: the twin listens there (the file appears once it listens;
                        only a stale socket is replaced) and serves the one
                        connection it accepts, e.g. from QEMU's
                        -chardev socket,id=ID,path=LINE

A serial line carries no GPIO: the central's wake lines (GPIO 17 and 22) are taken as
high and its data-mode line (GPIO 27) as low, as the central program drives them.

The peer:
)" + aide_options_pair(rubrique_option::pair) +
           R"(
The exchange:
)" + aide_options_pair(rubrique_option::echange) +
           R"(
The radio:
)" + aide_options_pair(rubrique_option::radio) +
           R"(
Output:
  --trace FILE          writes a timeline of both boards to FILE, in seconds of wall
                        clock from the moment the line is connected: what the central
                        board sent, what each module printed or did on the radio,
                        what the peer's program did on its board and printed
  --vcd FILE            writes what a logic analyzer would capture, as a Value Change
                        Dump (GTKWave, PulseView, sigrok-cli), in the same time: both
                        directions of each board's UART bit by bit (uart_tx: board to
                        module, uart_rx: module to board, 115200 baud 8N1), the
                        peer's GPIO lines 0, 2 and 3, each module's state by name;
                        the central's bytes as they come off the line
  --aide, --help        this text

DURATION: a number and a unit: ms, s, min, h or j (days); no unit means seconds.

It ends when the peer's program has ended (a healthy peer spends some four minutes
in read time-outs after the exchange, as on a real board), on SIGINT, SIGTERM or
SIGHUP, or when the other end of the line goes.

Exit status:
  0   the peer's program ended, or the twin was told to stop
  2   wrong command line, or the trace or capture file cannot be written
  3   the line cannot be opened
  4   the other end of the line went, or the line failed
)";
}
