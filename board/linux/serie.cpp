#include "board/linux/serie.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "board/linux/descripteur.h"
#include "board/linux/erreur.h"
#include "board/linux/table_poignees.h"
#include "board/linux/vitesses.h"

namespace serie {
namespace {

using horloge = std::chrono::steady_clock;  // CLOCK_MONOTONIC: not moved by date changes

constexpr int delai_min_dixiemes = 1;    // 0 would make reads return at once
constexpr int delai_max_dixiemes = 255;  // VTIME is one byte
constexpr int octets_par_lecture = 1;
constexpr int sans_limite = -1;  // poll: wait as long as it takes

struct port_serie {
    descripteur fd;
    int delai_dixiemes;
};

table_poignees<port_serie>& ports() {
    static table_poignees<port_serie> table;
    return table;
}

// Raw mode, 8N1, no flow control. VMIN 0 with VTIME > 0: read() returns as soon as one byte is
// there, or with nothing once VTIME tenths have passed without a byte.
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

enum class attente { octet_la, delai_ecoule, erreur };

// Waits until a byte can be read or the deadline passes, through any number of signals.
attente attendre_octet(int fd, horloge::time_point echeance) {
    for (;;) {
        const int reste = delai_restant_ms(echeance);
        if (reste == 0) {
            return attente::delai_ecoule;
        }
        pollfd surveille{fd, POLLIN, 0};
        const int pret = ::poll(&surveille, 1, reste);
        if (pret > 0) {
            return attente::octet_la;
        }
        if (pret == 0) {
            return attente::delai_ecoule;
        }
        if (errno != EINTR) {
            return attente::erreur;
        }
    }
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
    descripteur fd(::open(chemin, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valide()) {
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
    // Back to blocking reads: VTIME is then the read time-out.
    const int drapeaux = ::fcntl(fd.valeur(), F_GETFL);
    if (drapeaux < 0 || ::fcntl(fd.valeur(), F_SETFL, drapeaux & ~O_NONBLOCK) != 0) {
        garde_errno garde;
        fd.fermer();
        return -1;
    }
    // What came in before the port was set up was read at another speed or framing.
    ::tcflush(fd.valeur(), TCIOFLUSH);
    const int poignee = fd.valeur();
    return ports().ajouter(poignee, port_serie{std::move(fd), delai_lecture_dixiemes});
}

int fermer(int poignee) { return ports().retirer(poignee) ? 0 : echec(EBADF); }

int lire_octet(int poignee) {
    const port_serie* port = ports().trouver(poignee);
    if (port == nullptr) {
        return echec(EBADF);
    }
    const int fd = port->fd.valeur();
    const auto echeance = horloge::now() + std::chrono::milliseconds(100) * port->delai_dixiemes;
    for (;;) {
        unsigned char octet = 0;
        const ssize_t lus = ::read(fd, &octet, octets_par_lecture);
        if (lus == octets_par_lecture) {
            return octet;
        }
        if (lus == 0) {
            return echec(ETIMEDOUT);
        }
        if (errno != EINTR && errno != EAGAIN) {
            return -1;
        }
        // A signal cut the read short. A new read() would start VTIME from zero, so the rest of
        // the time-out is waited with poll() and read() is only called again once a byte is in.
        switch (attendre_octet(fd, echeance)) {
            case attente::octet_la:
                break;
            case attente::delai_ecoule:
                return echec(ETIMEDOUT);
            case attente::erreur:
                return -1;
        }
    }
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
    const port_serie* port = ports().trouver(poignee);
    if (port == nullptr) {
        return echec(EBADF);
    }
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
