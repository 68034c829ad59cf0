// The serial line the twin serves, one of two kinds:
// - a serial device (a USB-serial adapter wired to a Pi's UART, a pseudo-terminal), opened raw,
//   8N1, at 115200 baud by the Linux back end, its settings given back as they were at the end;
// - a Unix socket the twin listens on, and the one connection it accepts there (QEMU's
//   `-chardev socket,path=...` connects to it). A lock file beside it, `PATH.lock`, held while
//   the twin serves the path, tells another twin that the path is taken without connecting to
//   it. The socket file appears only once it listens; an existing file is replaced only when it
//   is a socket and the lock could be had (its twin has ended); the socket and its lock file are
//   removed at the end if they are still ours.
//
// Every wait also watches a stop descriptor (an eventfd): once it is readable, waits give up.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commun/descripteur.h"

class extremite {
public:
    enum class nature { peripherique_serie, prise };
    enum class issue {
        faite,    // done: connected, bytes read, bytes written
        arretee,  // the stop descriptor came first
        fermee,   // the other end has gone (the connection closed, the line hung up)
        erreur,   // errno says why
        delai_passe,  // a write: the line took nothing for the time given
    };

    static constexpr int vitesse = 115200;

    // A character device is opened as a serial line; any other path is a socket to listen on.
    // Nothing, with errno set, when that cannot be done.
    static std::unique_ptr<extremite> ouvrir(const std::string& chemin);
    ~extremite();
    extremite(const extremite&) = delete;
    extremite& operator=(const extremite&) = delete;

    nature genre() const { return genre_; }
    const std::string& chemin() const { return chemin_; }

    // A socket: waits for its connection. A serial device is connected from the start.
    issue attendre_connexion(int arret);
    // Waits for bytes and appends what came, at least one byte when it is `faite`.
    issue lire(std::string& recus, int arret);
    // Writes every byte, however the kernel takes them.
    issue ecrire(std::string_view octets, int arret);
    // The same, giving up when the line takes nothing for `silence`: `octets` is then what is
    // left to write (and after any other issue but `faite`).
    issue ecrire(std::string_view& octets, int arret, std::optional<std::chrono::milliseconds> silence);

private:
    extremite(nature genre, std::string chemin);
    static std::unique_ptr<extremite> ouvrir_peripherique(const std::string& chemin);
    static std::unique_ptr<extremite> ecouter(const std::string& chemin);
    int descripteur_ligne() const;

    nature genre_;
    std::string chemin_;
    // A serial device: the back end's handle (its descriptor) and the settings found on it.
    int port_ = -1;
    std::optional<termios> reglages_d_origine_;
    // A socket: its lock, the listening socket until the connection comes, then the connection;
    // and the socket file, to remove it only if nobody has put another file in its place.
    descripteur verrou_;
    descripteur ecoute_;
    descripteur connexion_;
    std::optional<std::pair<dev_t, ino_t>> fichier_;
};
