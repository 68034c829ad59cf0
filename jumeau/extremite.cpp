#include "jumeau/extremite.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "board/linux/erreur.h"
#include "board/linux/serie.h"

namespace {

constexpr int sans_limite = -1;  // poll: as long as it takes
constexpr std::size_t taille_bloc = 256;

bool rendre_non_bloquant(int fd) {
    const int drapeaux = ::fcntl(fd, F_GETFL);
    return drapeaux >= 0 && ::fcntl(fd, F_SETFL, drapeaux | O_NONBLOCK) == 0;
}

// Waits until `fd` has `evenements` (or a hang-up or error to report): nothing then. Or the
// stop descriptor came first, or poll() failed.
std::optional<extremite::issue> attendre(int fd, short evenements, int arret) {
    pollfd surveilles[2] = {{fd, evenements, 0}, {arret, POLLIN, 0}};
    while (::poll(surveilles, 2, sans_limite) < 0) {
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

// Someone listens on the socket at `chemin`: a connection gets through or waits in its backlog.
// A socket left by a process that has ended refuses it.
int ecoutee(const sockaddr_un& adresse) {
    const descripteur essai(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!essai.valide()) {
        return -1;
    }
    if (::connect(essai.valeur(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0 ||
        errno == EAGAIN) {
        return 1;
    }
    return errno == ECONNREFUSED ? 0 : -1;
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
    // The settings the line had, read before the back end sets its own.
    termios reglages{};
    {
        const descripteur avant(::open(chemin.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
        if (!avant.valide() || ::tcgetattr(avant.valeur(), &reglages) != 0) {
            return nullptr;
        }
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
    struct stat etat {};
    if (::lstat(chemin.c_str(), &etat) == 0) {
        if (!S_ISSOCK(etat.st_mode)) {
            errno = EEXIST;  // not ours to replace
            return nullptr;
        }
        const int vivante = ecoutee(adresse);
        if (vivante != 0) {
            errno = vivante > 0 ? EADDRINUSE : errno;
            return nullptr;
        }
    } else if (errno != ENOENT) {
        return nullptr;
    }

    std::unique_ptr<extremite> ligne(new extremite(nature::prise, chemin));
    ligne->ecoute_ = descripteur(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!ligne->ecoute_.valide()) {
        return nullptr;
    }
    // Bound under a name of its own and renamed once it listens: whoever waits for the file to
    // appear, then connects, finds someone listening. The rename replaces a stale socket at once.
    const std::string provisoire = chemin + "." + std::to_string(::getpid()) + "~";
    sockaddr_un adresse_provisoire{};
    const bool par_renommage = adresse_prise(provisoire, adresse_provisoire);
    const sockaddr_un& liee = par_renommage ? adresse_provisoire : adresse;
    if (par_renommage) {
        ::unlink(provisoire.c_str());
    } else if (::unlink(chemin.c_str()) != 0 && errno != ENOENT) {
        return nullptr;  // too long a path for a second name: the stale socket goes first
    }
    if (::bind(ligne->ecoute_.valeur(), reinterpret_cast<const sockaddr*>(&liee), sizeof liee) != 0) {
        return nullptr;
    }
    if (::listen(ligne->ecoute_.valeur(), 1) != 0 ||
        (par_renommage && ::rename(provisoire.c_str(), chemin.c_str()) != 0)) {
        const garde_errno garde;
        ::unlink(liee.sun_path);
        return nullptr;
    }
    if (::lstat(chemin.c_str(), &etat) == 0) {
        ligne->fichier_ = std::make_pair(etat.st_dev, etat.st_ino);
    }
    return ligne;
}

extremite::~extremite() {
    if (port_ >= 0) {
        if (reglages_d_origine_) {
            ::tcsetattr(port_, TCSANOW, &*reglages_d_origine_);
        }
        serie::fermer(port_);
    }
    struct stat etat {};
    if (fichier_ && ::lstat(chemin_.c_str(), &etat) == 0 && etat.st_dev == fichier_->first &&
        etat.st_ino == fichier_->second) {
        ::unlink(chemin_.c_str());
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
    const int fd = descripteur_ligne();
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
        if (const auto fin = attendre(fd, POLLOUT, arret)) {  // the kernel's buffer is full
            return *fin;
        }
    }
    return issue::faite;
}
