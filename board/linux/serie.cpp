#include "board/linux/serie.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>

#include "commun/descripteur.h"
#include "commun/erreur.h"
#include "board/linux/table_poignees.h"
#include "board/linux/vitesses.h"

namespace serie {
namespace {

using horloge = std::chrono::steady_clock;  // CLOCK_MONOTONIC: not moved by date changes

constexpr int delai_min_dixiemes = 1;    // 0 would make reads return at once
constexpr int delai_max_dixiemes = 255;  // VTIME is one byte
// One read() takes whatever the line discipline holds, up to this: its own buffer is 4 KiB.
constexpr std::size_t taille_tampon = 4096;
constexpr int sans_limite = -1;  // poll: wait as long as it takes

// One open port: its descriptor, its read time-out and the bytes read from the kernel that the
// program has not taken yet. Held exclusively (TIOCEXCL and an advisory lock) until it goes.
struct port_serie {
    port_serie(descripteur ouvert, int delai) : fd(std::move(ouvert)), delai_dixiemes(delai) {}
    port_serie(port_serie&&) noexcept = default;
    port_serie& operator=(port_serie&&) noexcept = default;
    // The exclusive mode is the tty's, not the descriptor's: give it back, so that a program
    // that still has the line open, or opens it next, finds it as it was.
    ~port_serie() {
        if (fd.valide()) {
            ::ioctl(fd.valeur(), TIOCNXCL);
        }
    }

    bool tampon_vide() const { return debut == fin; }
    unsigned char prendre() { return tampon[debut++]; }
    void vider_tampon() { debut = fin = 0; }

    descripteur fd;
    int delai_dixiemes;
    std::array<unsigned char, taille_tampon> tampon{};
    std::size_t debut = 0;  // next byte to give
    std::size_t fin = 0;    // past the last byte read
};

table_poignees<port_serie>& ports() {
    static table_poignees<port_serie> table;
    return table;
}

// The port read last, found again without the table: a program reads a byte a call, a million
// calls for a mebibyte, and the call for a byte already read should cost a few instructions.
constinit int poignee_lue = -1;
constinit port_serie* port_lu = nullptr;

// Raw mode, 8N1, no flow control. VMIN 0 with VTIME > 0: read() returns as soon as one byte is
// there, or with nothing once VTIME tenths have passed without a byte. The port waits with poll()
// before it reads; VTIME only bounds a read() that finds the byte gone.
void regler_ligne(termios& reglages, speed_t vitesse, int delai_dixiemes) {
    // No break, parity or CR/LF handling on input, no XON/XOFF: every byte comes through as sent.
    reglages.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP |
                                               INLCR | IGNCR | ICRNL | IUCLC | IXON | IXANY | IXOFF |
                                               IMAXBEL);
    reglages.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // bytes go out untouched
    // No line editing, echo or signal characters.
    reglages.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL |
                                               ECHOPRT | ECHOKE | ISIG | IEXTEN | NOFLSH | TOSTOP);
    // 8 data bits, no parity, one stop bit, receiver on; CLOCAL: the module has no modem lines,
    // so carrier must not gate open() or read(); no RTS/CTS, the module's lines are not wired.
    reglages.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
    reglages.c_cflag |= CS8 | CREAD | CLOCAL;
    reglages.c_cc[VMIN] = 0;
    reglages.c_cc[VTIME] = static_cast<cc_t>(delai_dixiemes);
    cfsetispeed(&reglages, vitesse);
    cfsetospeed(&reglages, vitesse);
}

// tcsetattr() succeeds when the driver took any of the settings, so read them back.
bool reglages_pris(int fd, speed_t vitesse) {
    termios lus{};
    if (tcgetattr(fd, &lus) != 0) {
        return false;
    }
    return cfgetospeed(&lus) == vitesse && cfgetispeed(&lus) == vitesse &&
           (lus.c_cflag & CSIZE) == CS8 && (lus.c_cflag & (PARENB | CSTOPB | CRTSCTS)) == 0 &&
           (lus.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

int delai_restant_ms(horloge::time_point echeance) {
    const auto reste =
        std::chrono::ceil<std::chrono::milliseconds>(echeance - horloge::now()).count();
    return reste > 0 ? static_cast<int>(reste) : 0;
}

// Sleeps until the deadline, however many signals come, and fails with `numero`. A line that
// has hung up (or another discipline than the tty's) answers read() and poll() at once: without
// this, every wait for the module would spin at full speed on a dead line.
int attendre_l_echeance(horloge::time_point echeance, int numero) {
    const auto depuis_epoque = echeance.time_since_epoch();
    const auto secondes = std::chrono::floor<std::chrono::seconds>(depuis_epoque);
    const timespec jusqu_a{
        static_cast<time_t>(secondes.count()),
        static_cast<long>(std::chrono::nanoseconds(depuis_epoque - secondes).count())};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &jusqu_a, nullptr) == EINTR) {
    }
    return echec(numero);
}

enum class attente { octet_la, delai_ecoule, erreur };

// Waits until the line has something to read (or has hung up, or failed) or the deadline passes,
// through any number of signals and stops: each poll() is given only what is left. The line is
// looked at once more at the deadline, so that bytes that came in while the process was stopped
// past it are taken rather than reported missing.
attente attendre_octet(int fd, horloge::time_point echeance) {
    for (;;) {
        const int reste = delai_restant_ms(echeance);
        pollfd surveille{fd, POLLIN, 0};
        const int pret = ::poll(&surveille, 1, reste);
        if (pret > 0) {
            return attente::octet_la;
        }
        if (pret == 0 && reste == 0) {
            return attente::delai_ecoule;
        }
        if (pret < 0 && errno != EINTR) {
            return attente::erreur;
        }
    }
}

// The module's port is ours alone: not held by another Quento program (its advisory lock),
// not in exclusive mode for another program, and under the plain tty line discipline (another
// one, SLIP or PPP say, would take the bytes for itself). EBUSY otherwise. The lock is the open
// file's: it goes with the descriptor.
bool port_libre(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            errno = EBUSY;
        }
        return false;
    }
    int discipline = N_TTY;
    if (::ioctl(fd, TIOCGETD, &discipline) != 0) {
        return false;  // ENOTTY: not a terminal at all
    }
    if (discipline != N_TTY) {
        errno = EBUSY;
        return false;
    }
    // Root's open() is not refused by another program's exclusive mode; ask the line instead.
    // Kernels before 3.8 cannot tell, and then only the open() above has refused.
    int exclusif = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusif) == 0 && exclusif != 0) {
        errno = EBUSY;
        return false;
    }
    return true;
}

}  // namespace

int ouvrir(const char* chemin, int bauds) {
    if (chemin == nullptr) {
        return echec(EFAULT);
    }
    const auto vitesse = constante_vitesse(bauds);
    if (!vitesse) {
        return echec(EINVAL);
    }
    // O_NOCTTY: a session leader must not get the module's port as its terminal. O_NONBLOCK:
    // without CLOCAL, which is set below, open() would wait for a carrier that never comes.
    // EBUSY here: another program holds the port in exclusive mode.
    descripteur fd(::open(chemin, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valide()) {
        return -1;
    }
    if (!port_libre(fd.valeur())) {
        garde_errno garde;
        fd.fermer();
        return -1;
    }
    termios reglages{};
    if (tcgetattr(fd.valeur(), &reglages) != 0) {
        garde_errno garde;
        fd.fermer();
        return -1;
    }
    regler_ligne(reglages, *vitesse, delai_lecture_dixiemes);
    if (tcsetattr(fd.valeur(), TCSANOW, &reglages) != 0) {
        garde_errno garde;
        fd.fermer();
        return -1;
    }
    if (!reglages_pris(fd.valeur(), *vitesse)) {
        fd.fermer();
        return echec(EINVAL);
    }
    // Back to blocking reads: a read() that finds nothing waits VTIME rather than spinning.
    const int drapeaux = ::fcntl(fd.valeur(), F_GETFL);
    if (drapeaux < 0 || ::fcntl(fd.valeur(), F_SETFL, drapeaux & ~O_NONBLOCK) != 0) {
        garde_errno garde;
        fd.fermer();
        return -1;
    }
    // From here on no other program opens the line, root apart (the lock above stops a second
    // Quento program even then).
    if (::ioctl(fd.valeur(), TIOCEXCL) != 0) {
        garde_errno garde;
        fd.fermer();
        return -1;
    }
    // What came in before the port was set up was read at another speed or framing.
    ::tcflush(fd.valeur(), TCIOFLUSH);
    const int poignee = fd.valeur();
    return ports().ajouter(poignee, port_serie(std::move(fd), delai_lecture_dixiemes));
}

int fermer(int poignee) {
    if (poignee == poignee_lue) {
        poignee_lue = -1;
        port_lu = nullptr;
    }
    return ports().retirer(poignee) ? 0 : echec(EBADF);
}

namespace {

// The port's buffer is empty: the time-out counts for the first byte that is not there yet. One
// read() then takes everything that has come in, and the next calls are served from the buffer.
// The wait is poll()'s against the deadline, never read()'s: the kernel restarts a read() cut by a
// SA_RESTART handler or by a stop with VTIME from zero, so that a signal every 250 ms would hold a
// silent line's read for ever. read() is called only once poll() says the line has something.
// Apart from lire_octet so that its path for a byte already read stays a few instructions.
[[gnu::noinline]] int lire_du_noyau(port_serie& port) {
    const int fd = port.fd.valeur();
    const auto echeance = horloge::now() + std::chrono::milliseconds(100) * port.delai_dixiemes;
    for (;;) {
        switch (attendre_octet(fd, echeance)) {
            case attente::octet_la:
                break;
            case attente::delai_ecoule:
                return echec(ETIMEDOUT);
            case attente::erreur:
                return attendre_l_echeance(echeance, errno);
        }
        const ssize_t lus = ::read(fd, port.tampon.data(), port.tampon.size());
        if (lus > 0) {
            port.debut = 0;
            port.fin = static_cast<std::size_t>(lus);
            return port.prendre();
        }
        if (lus < 0 && errno == EINTR) {
            continue;
        }
        // poll() said the line had something and read() gave nothing (hung up: POLLHUP, then 0
        // at once; another discipline; EAGAIN) or failed: -1, at the deadline and no sooner.
        return attendre_l_echeance(echeance, lus == 0 || errno == EAGAIN ? ETIMEDOUT : errno);
    }
}

}  // namespace

int lire_octet(int poignee) {
    port_serie* port = port_lu != nullptr && poignee == poignee_lue ? port_lu : ports().trouver(poignee);
    if (port == nullptr) {
        return echec(EBADF);
    }
    poignee_lue = poignee;
    port_lu = port;  // a map's entries stay where they are until erased
    if (!port->tampon_vide()) {
        return port->prendre();
    }
    return lire_du_noyau(*port);
}

int octets_en_tampon(int poignee) {
    const port_serie* port = ports().trouver(poignee);
    return port == nullptr ? echec(EBADF) : static_cast<int>(port->fin - port->debut);
}

int ecrire(int poignee, std::string_view octets) {
    const port_serie* port = ports().trouver(poignee);
    if (port == nullptr) {
        return echec(EBADF);
    }
    const int fd = port->fd.valeur();
    while (!octets.empty()) {
        const ssize_t ecrits = ::write(fd, octets.data(), octets.size());
        if (ecrits > 0) {
            octets.remove_prefix(static_cast<std::size_t>(ecrits));
            continue;
        }
        if (ecrits < 0 && errno == EINTR) {
            continue;
        }
        if (ecrits < 0 && errno != EAGAIN) {
            return -1;
        }
        // The output buffer is full: wait until the UART has drained some of it.
        pollfd surveille{fd, POLLOUT, 0};
        if (::poll(&surveille, 1, sans_limite) < 0 && errno != EINTR) {
            return -1;
        }
    }
    return 0;
}

int vider(int poignee) {
    port_serie* port = ports().trouver(poignee);
    if (port == nullptr) {
        return echec(EBADF);
    }
    // What was read into the port's buffer was received and not read, just as the kernel's.
    port->vider_tampon();
    return ::tcflush(port->fd.valeur(), TCIOFLUSH);
}

int changer_delai_lecture(int poignee, int dixiemes) {
    port_serie* port = ports().trouver(poignee);
    if (port == nullptr) {
        return echec(EBADF);
    }
    if (dixiemes < delai_min_dixiemes || dixiemes > delai_max_dixiemes) {
        return echec(EINVAL);
    }
    termios reglages{};
    if (tcgetattr(port->fd.valeur(), &reglages) != 0) {
        return -1;
    }
    reglages.c_cc[VTIME] = static_cast<cc_t>(dixiemes);
    if (tcsetattr(port->fd.valeur(), TCSANOW, &reglages) != 0) {
        return -1;
    }
    port->delai_dixiemes = dixiemes;
    return 0;
}

}  // namespace serie
