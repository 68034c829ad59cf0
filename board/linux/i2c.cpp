#include "board/linux/i2c.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "commun/descripteur.h"
#include "commun/erreur.h"
#include "board/linux/racine.h"
#include "board/linux/table_poignees.h"

namespace i2c {
namespace {

constexpr int adresse_max = 0x7f;  // 7-bit addresses only
constexpr int registre_max = 0xff;
constexpr int octet_max = 0xff;

struct peripherique_i2c {
    descripteur fd;
};

table_poignees<peripherique_i2c>& peripheriques() {
    static table_poignees<peripherique_i2c> table;
    return table;
}

// One SMBus transfer: the command byte is the register, then the data in the given direction.
// The adapter drives the whole exchange, with the repeated start a register read needs.
int transfert(int poignee, int registre, char sens, int taille, i2c_smbus_data& donnees) {
    const peripherique_i2c* peripherique = peripheriques().trouver(poignee);
    if (peripherique == nullptr) {
        return echec(EBADF);
    }
    if (registre < 0 || registre > registre_max) {
        return echec(EINVAL);
    }
    i2c_smbus_ioctl_data demande{};
    demande.read_write = sens;
    demande.command = static_cast<__u8>(registre);
    demande.size = static_cast<__u32>(taille);
    demande.data = &donnees;
    return ::ioctl(peripherique->fd.valeur(), I2C_SMBUS, &demande) < 0 ? -1 : 0;
}

}  // namespace

int ouvrir(int adresse) {
    if (adresse < 0 || adresse > adresse_max) {
        return echec(EINVAL);
    }
    descripteur fd(::open(chemin_sous_racine(chemin_bus).c_str(), O_RDWR | O_CLOEXEC));
    if (!fd.valide()) {
        return -1;
    }
    // Only selects the address for the transfers to come: nothing goes on the bus, so this
    // succeeds whether or not a device answers there. EBUSY means a kernel driver has the
    // address (an rtc overlay bound to 0x68, say).
    if (::ioctl(fd.valeur(), I2C_SLAVE, static_cast<unsigned long>(adresse)) < 0) {
        garde_errno garde;
        fd.fermer();
        return -1;
    }
    const int poignee = fd.valeur();
    return peripheriques().ajouter(poignee, peripherique_i2c{std::move(fd)});
}

int fermer(int poignee) { return peripheriques().retirer(poignee) ? 0 : echec(EBADF); }

int lire_octet(int poignee, int registre) {
    i2c_smbus_data donnees{};
    if (transfert(poignee, registre, I2C_SMBUS_READ, I2C_SMBUS_BYTE_DATA, donnees) < 0) {
        return -1;
    }
    return donnees.byte;
}

int lire_mot(int poignee, int registre) {
    i2c_smbus_data donnees{};
    if (transfert(poignee, registre, I2C_SMBUS_READ, I2C_SMBUS_WORD_DATA, donnees) < 0) {
        return -1;
    }
    // SMBus words travel low byte first and the kernel assembles them that way round.
    return donnees.word;
}

int ecrire_octet(int poignee, int registre, int valeur) {
    if (valeur < 0 || valeur > octet_max) {
        return echec(EINVAL);
    }
    i2c_smbus_data donnees{};
    donnees.byte = static_cast<__u8>(valeur);
    return transfert(poignee, registre, I2C_SMBUS_WRITE, I2C_SMBUS_BYTE_DATA, donnees);
}

}  // namespace i2c
