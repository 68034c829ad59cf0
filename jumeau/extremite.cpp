#include "jumeau/extremite.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "commun/erreur.h"
#include "board/linux/serie.h"

namespace {

constexpr int sans_limite = -1;  // poll: as long as it takes
constexpr std::size_t taille_bloc = 256;
constexpr const char* suffixe_verrou = ".lock";
constexpr mode_t mode_verrou = 0644;
// Draining a line before its settings are given back: 4 KiB of a driver's buffer go out in a
// third of a second at 115200 baud; a line that has not drained in this long is stalled.
constexpr auto vidange_max = std::chrono::seconds(2);
constexpr auto pas_vidange = std::chrono::milliseconds(10);

bool rendre_non_bloquant(int fd) {
    const int drapeaux = ::fcntl(fd, F_GETFL);
    return drapeaux >= 0 && ::fcntl(fd, F_SETFL, drapeaux | O_NONBLOCK) == 0;
}

// Waits until `fd` has `evenements` (or a hang-up or error to report): nothing then. Or the
// stop descriptor came first, or `delai_ms` passed (-1: no limit), or poll() failed.
std::optional<extremite::issue> attendre(int fd, short evenements, int arret, int delai_ms = sans_limite) {
    pollfd surveilles[2] = {{fd, evenements, 0}, {arret, POLLIN, 0}};
    for (;;) {
        const int prets = ::poll(surveilles, 2, delai_ms);
        if (prets == 0) {
            return extremite::issue::delai_passe;
        }
        if (prets > 0) {
            break;
        }
        if (errno != EINTR) {
            return extremite::issue::erreur;
        }
    }
    if (surveilles[1].revents != 0) {
        return extremite::issue::arretee;
    }
    return std::nullopt;
}

bool adresse_prise(const std::string& chemin, sockaddr_un& adresse) {
    adresse = sockaddr_un{};
    adresse.sun_family = AF_UNIX;
    if (chemin.empty() || chemin.size() >= sizeof adresse.sun_path) {
        return false;
    }
    std::memcpy(adresse.sun_path, chemin.c_str(), chemin.size() + 1);
    return true;
}

bool meme_fichier(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The lock beside the socket, held (flock) for as long as the twin serves the path: whoever holds
// it owns the path, and a socket found there meanwhile was left by a twin that has ended, since
// the kernel drops a lock with its last descriptor. Nothing, with errno set (EADDRINUSE: another
// twin holds it), when it cannot be had. Never a connection to the socket to ask: its twin would
// take that for its one client.
descripteur prendre_verrou(const std::string& chemin) {
    for (;;) {
        // O_NOFOLLOW: a link put there by someone else is not followed to a file of theirs;
        // O_NONBLOCK: nor does a FIFO put there hold the open.
        descripteur verrou(::open(chemin.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode_verrou));
        if (!verrou.valide()) {
            if (errno == EISDIR || errno == ELOOP) {
                errno = EEXIST;  // a directory or a link there: not a lock file, not ours to use
            }
            return verrou;
        }
        if (::flock(verrou.valeur(), LOCK_EX | LOCK_NB) != 0) {
            errno = errno == EWOULDBLOCK ? EADDRINUSE : errno;
            return descripteur();
        }
        struct stat tenu {};
        struct stat nomme {};
        if (::fstat(verrou.valeur(), &tenu) != 0) {
            return descripteur();
        }
        if (!S_ISREG(tenu.st_mode)) {
            errno = EEXIST;  // not a lock file: not ours to use
            return descripteur();
        }
        // A twin removes its lock file as it ends, still holding it: the file opened just before
        // is then no longer the one at the path, and the next twin may hold the new one. Again.
        const bool nomme_la = ::lstat(chemin.c_str(), &nomme) == 0;
        if (nomme_la && meme_fichier(tenu, nomme)) {
            return verrou;
        }
        if (!nomme_la && errno != ENOENT) {
            return descripteur();
        }
    }
}

// The next name of its own for a socket bound before it is published: the process and a count,
// so that two lines of one process never share one.
std::string nom_provisoire(const std::string& chemin) {
    static std::atomic<unsigned> compte{0};
    return chemin + "." + std::to_string(::getpid()) + "." + std::to_string(compte++) + "~";
}

// The line's settings given back once what is queued for it has gone out at its own speed:
// restored at once, the module's last bytes would leave at the old speed and framing. A stalled
// adapter never drains: its bytes are dropped after `vidange_max`, and the settings restored at
// once rather than waited for without end.
void rendre_reglages(int fd, const termios& reglages) {
    const auto limite = std::chrono::steady_clock::now() + vidange_max;
    int en_attente = 0;
    while (::ioctl(fd, TIOCOUTQ, &en_attente) == 0 && en_attente > 0 &&
           std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(pas_vidange);
    }
    if (en_attente > 0) {
        ::tcflush(fd, TCOFLUSH);
        ::tcsetattr(fd, TCSANOW, &reglages);
        return;
    }
    ::tcsetattr(fd, TCSADRAIN, &reglages);  // what the UART's own FIFO still holds: a few characters
}

}  // namespace

extremite::extremite(nature genre, std::string chemin) : genre_(genre), chemin_(std::move(chemin)) {}

std::unique_ptr<extremite> extremite::ouvrir(const std::string& chemin) {
    struct stat etat {};
    if (::stat(chemin.c_str(), &etat) == 0 && S_ISCHR(etat.st_mode)) {
        return ouvrir_peripherique(chemin);
    }
    return ecouter(chemin);
}

std::unique_ptr<extremite> extremite::ouvrir_peripherique(const std::string& chemin) {
    // The settings the line had, read before the back end sets its own. This descriptor stays
    // open until the back end has opened its own: closed in between, the line's last close would
    // drop DTR and RTS (HUPCL) and the next open raise them again, a pulse that resets a board
    // wired to them.
    termios reglages{};
    const descripteur avant(::open(chemin.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!avant.valide() || ::tcgetattr(avant.valeur(), &reglages) != 0) {
        return nullptr;
    }
    const int port = serie::ouvrir(chemin.c_str(), vitesse);
    if (port < 0) {
        return nullptr;
    }
    std::unique_ptr<extremite> ligne(new extremite(nature::peripherique_serie, chemin));
    ligne->port_ = port;
    ligne->reglages_d_origine_ = reglages;
    // Reads and writes wait in poll(), where the stop descriptor is watched too.
    if (!rendre_non_bloquant(port)) {
        return nullptr;
    }
    return ligne;
}

std::unique_ptr<extremite> extremite::ecouter(const std::string& chemin) {
    sockaddr_un adresse{};
    if (!adresse_prise(chemin, adresse)) {
        errno = chemin.empty() ? ENOENT : ENAMETOOLONG;
        return nullptr;
    }
    // Anything but a socket is refused before a lock file is made beside it, and again under
    // the lock.
    const auto remplacable = [&chemin] {
        struct stat etat {};
        if (::lstat(chemin.c_str(), &etat) == 0) {
            errno = EEXIST;  // not ours to replace
            return S_ISSOCK(etat.st_mode);
        }
        return errno == ENOENT;
    };
    if (!remplacable()) {
        return nullptr;
    }
    std::unique_ptr<extremite> ligne(new extremite(nature::prise, chemin));
    ligne->verrou_ = prendre_verrou(chemin + suffixe_verrou);
    if (!ligne->verrou_.valide() || !remplacable()) {
        return nullptr;
    }
    ligne->ecoute_ = descripteur(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!ligne->ecoute_.valide()) {
        return nullptr;
    }
    // Under the lock a socket at the path is a stale one. The new one is bound under a name of
    // its own and published under the path once it listens, by link(), which fails if anything
    // has appeared there meanwhile: whoever waits for the file to appear, then connects, finds
    // someone listening, and nothing appeared since the check is replaced.
    if (::unlink(chemin.c_str()) != 0 && errno != ENOENT) {
        return nullptr;
    }
    const std::string provisoire = nom_provisoire(chemin);
    sockaddr_un adresse_provisoire{};
    const bool par_lien = adresse_prise(provisoire, adresse_provisoire);
    // Too long a path for a second name: bound at the path itself, which bind() makes only if
    // nothing is there.
    const sockaddr_un& liee = par_lien ? adresse_provisoire : adresse;
    if (par_lien) {
        ::unlink(provisoire.c_str());
    }
    if (::bind(ligne->ecoute_.valeur(), reinterpret_cast<const sockaddr*>(&liee), sizeof liee) != 0) {
        return nullptr;
    }
    const bool publiee =
        ::listen(ligne->ecoute_.valeur(), 1) == 0 && (!par_lien || ::link(provisoire.c_str(), chemin.c_str()) == 0);
    if (par_lien || !publiee) {
        const garde_errno garde;
        ::unlink(liee.sun_path);
    }
    if (!publiee) {
        return nullptr;
    }
    struct stat etat {};
    if (::lstat(chemin.c_str(), &etat) == 0) {
        ligne->fichier_ = std::make_pair(etat.st_dev, etat.st_ino);
    }
    return ligne;
}

extremite::~extremite() {
    const garde_errno garde;  // a line that could not be opened says why after this
    if (port_ >= 0) {
        if (reglages_d_origine_) {
            rendre_reglages(port_, *reglages_d_origine_);
        }
        serie::fermer(port_);
    }
    struct stat etat {};
    if (fichier_ && ::lstat(chemin_.c_str(), &etat) == 0 && etat.st_dev == fichier_->first &&
        etat.st_ino == fichier_->second) {
        ::unlink(chemin_.c_str());
    }
    // The lock file goes last, still held, if it is still the one at its path.
    struct stat tenu {};
    const std::string verrou = chemin_ + suffixe_verrou;
    if (verrou_.valide() && ::fstat(verrou_.valeur(), &tenu) == 0 && ::lstat(verrou.c_str(), &etat) == 0 &&
        meme_fichier(tenu, etat)) {
        ::unlink(verrou.c_str());
    }
}

int extremite::descripteur_ligne() const { return genre_ == nature::prise ? connexion_.valeur() : port_; }

extremite::issue extremite::attendre_connexion(int arret) {
    if (genre_ != nature::prise || connexion_.valide()) {
        return issue::faite;
    }
    for (;;) {
        if (const auto fin = attendre(ecoute_.valeur(), POLLIN, arret)) {
            return *fin;
        }
        descripteur venue(::accept4(ecoute_.valeur(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (venue.valide()) {
            connexion_ = std::move(venue);
            ecoute_.fermer();  // one connection: a second one is refused, not left waiting
            return issue::faite;
        }
        if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) {
            return issue::erreur;
        }
    }
}

extremite::issue extremite::lire(std::string& recus, int arret) {
    const int fd = descripteur_ligne();
    for (;;) {
        char bloc[taille_bloc];
        const ssize_t lus = ::read(fd, bloc, sizeof bloc);
        if (lus > 0) {
            recus.append(bloc, static_cast<std::size_t>(lus));
            return issue::faite;
        }
        if (lus == 0) {
            // A socket's end of file. A terminal read without blocking has nothing to give
            // with EAGAIN; nothing and no error means the line hung up.
            return issue::fermee;
        }
        if (errno == EIO) {
            return issue::fermee;  // the other side of a pseudo-terminal has closed
        }
        if (errno != EINTR && errno != EAGAIN) {
            return issue::erreur;
        }
        if (const auto fin = attendre(fd, POLLIN, arret)) {
            return *fin;
        }
    }
}

extremite::issue extremite::ecrire(std::string_view octets, int arret) {
    return ecrire(octets, arret, std::nullopt);
}

extremite::issue extremite::ecrire(std::string_view& octets, int arret, std::optional<std::chrono::milliseconds> silence) {
    const int fd = descripteur_ligne();
    const int delai_ms = silence ? static_cast<int>(silence->count()) : sans_limite;
    while (!octets.empty()) {
        // MSG_NOSIGNAL: a connection closed at the other end gives EPIPE, not SIGPIPE.
        const ssize_t ecrits = genre_ == nature::prise ? ::send(fd, octets.data(), octets.size(), MSG_NOSIGNAL)
                                                       : ::write(fd, octets.data(), octets.size());
        if (ecrits > 0) {
            octets.remove_prefix(static_cast<std::size_t>(ecrits));
            continue;
        }
        if (ecrits == 0 || errno == EPIPE || errno == ECONNRESET || errno == EIO) {
            return issue::fermee;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            return issue::erreur;
        }
        if (const auto fin = attendre(fd, POLLOUT, arret, delai_ms)) {  // the kernel's buffer is full
            return *fin;
        }
    }
    return issue::faite;
}
