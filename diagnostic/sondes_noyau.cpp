#include "diagnostic/sondes.h"

#include <linux/gpio.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "commun/descripteur.h"

// The effective ids, those the kernel judges open() by: under a setuid or setgid program they are
// not the real ones.
identite sondes_noyau::appelant() const {
    identite qui;
    qui.uid = ::geteuid();
    qui.groupes.push_back(::getegid());
    const int nombre = ::getgroups(0, nullptr);
    if (nombre > 0) {
        std::vector<gid_t> supplementaires(static_cast<std::size_t>(nombre));
        const int lus = ::getgroups(nombre, supplementaires.data());
        if (lus > 0) {
            supplementaires.resize(static_cast<std::size_t>(lus));
            qui.groupes.insert(qui.groupes.end(), supplementaires.begin(), supplementaires.end());
        }
    }
    return qui;
}

// AT_EACCESS: judged with the effective user and group, as the kernel judges the program's open().
// Plain access() takes the real ones: run from a setgid or setuid wrapper, it would refuse a device
// that open() lets in, or let one in that open() refuses.
int sondes_noyau::acces_lecture_ecriture(const std::filesystem::path& chemin) const {
    return ::faccessat(AT_FDCWD, chemin.c_str(), R_OK | W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// Selecting the address puts nothing on the bus. I2C_SLAVE, not I2C_SLAVE_FORCE: the refusal
// with EBUSY is how the kernel says one of its drivers has the address.
int sondes_noyau::choisir_adresse(int fd, int adresse) const {
    return ::ioctl(fd, I2C_SLAVE, static_cast<unsigned long>(adresse)) == 0 ? 0 : errno;
}

// Receive-byte is a bare read: the address, then one byte from the device. Nothing is written,
// not even a register number; the clock chip's register pointer moves on by one, which the
// programs set again before each of their reads.
reponse<int> sondes_noyau::recevoir_octet(int fd) const {
    i2c_smbus_data donnees{};
    i2c_smbus_ioctl_data demande{};
    demande.read_write = I2C_SMBUS_READ;
    demande.size = I2C_SMBUS_BYTE;
    demande.data = &donnees;
    if (::ioctl(fd, I2C_SMBUS, &demande) < 0) {
        return {std::nullopt, errno};
    }
    return {donnees.byte, 0};
}

lecteur_description sondes_noyau::lecteur_puce() const { return decrire_puce; }

reponse<etat_ligne> sondes_noyau::lire_ligne(int fd, unsigned decalage) const {
    gpio_v2_line_info ligne{};  // the kernel wants the reserved fields zero
    ligne.offset = decalage;
    if (::ioctl(fd, GPIO_V2_GET_LINEINFO_IOCTL, &ligne) < 0) {
        return {std::nullopt, errno};
    }
    etat_ligne etat;
    etat.utilisee = (ligne.flags & GPIO_V2_LINE_FLAG_USED) != 0;
    etat.consommateur.assign(ligne.consumer, strnlen(ligne.consumer, sizeof ligne.consumer));
    return {etat, 0};
}

// The exclusive mode is the tty's, so a copy of the holder's own descriptor (pidfd_getfd, Linux
// 5.6) tells it: opening the port would run no start-up while others have it open, but would
// raise DTR and RTS again. Taking the copy needs the right to trace the holder (root, or the same
// user where ptrace is not restricted); dropping it is no last close while the holder keeps its own.
// The system calls themselves: glibc has their wrappers only since 2.36.
reponse<bool> sondes_noyau::mode_exclusif(int pid, int numero) const {
    const descripteur processus(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!processus.valide()) {
        return {std::nullopt, errno};
    }
    const descripteur copie(static_cast<int>(::syscall(SYS_pidfd_getfd, processus.valeur(), numero, 0)));
    if (!copie.valide()) {
        return {std::nullopt, errno};
    }
    int exclusif = 0;
    if (::ioctl(copie.valeur(), TIOCGEXCL, &exclusif) != 0) {
        return {std::nullopt, errno};
    }
    return {exclusif != 0, 0};
}
