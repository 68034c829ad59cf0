// What the board check asks of the kernel beyond reading files: who the caller is, whether a
// device may be opened, and the few ioctls of the I2C and GPIO probes. On a board these are the
// kernel's own answers (sondes_noyau); the tests answer them from a prepared board state.
//
// Every probe only reads: none writes to a device, requests a line or opens the serial port.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "board/linux/puce_gpio.h"

// The caller as open() judges it: its effective ids.
struct identite {
    uid_t uid = 0;  // effective
    std::vector<gid_t> groupes;  // the effective group and the supplementary ones
};

struct etat_ligne {
    bool utilisee = false;
    std::string consommateur;  // who holds it, as it named itself; may be empty
};

// A value, or the errno of the call that failed.
template <typename T>
struct reponse {
    std::optional<T> valeur;
    int erreur = 0;
};

class sondes {
public:
    virtual ~sondes() = default;

    virtual identite appelant() const = 0;

    // 0 when the caller may open `chemin` for reading and writing, else the errno.
    virtual int acces_lecture_ecriture(const std::filesystem::path& chemin) const = 0;

    // I2C_SLAVE on the open bus `fd`: 0, or EBUSY when a kernel driver has the address.
    virtual int choisir_adresse(int fd, int adresse) const = 0;

    // One SMBus receive-byte from the address chosen on `fd`.
    virtual reponse<int> recevoir_octet(int fd) const = 0;

    // What a GPIO chip tells of itself, for the board back end's own chip lookup.
    virtual lecteur_description lecteur_puce() const = 0;

    // GPIO_V2_GET_LINEINFO_IOCTL for line `decalage` of the open chip `fd`.
    virtual reponse<etat_ligne> lire_ligne(int fd, unsigned decalage) const = 0;

    // Whether the terminal that process `pid` has open as its descriptor `numero` is in exclusive
    // mode (TIOCEXCL), asked on that very descriptor: the port itself is not opened.
    virtual reponse<bool> mode_exclusif(int pid, int numero) const = 0;
};

// The kernel's answers.
class sondes_noyau final : public sondes {
public:
    identite appelant() const override;
    int acces_lecture_ecriture(const std::filesystem::path& chemin) const override;
    int choisir_adresse(int fd, int adresse) const override;
    reponse<int> recevoir_octet(int fd) const override;
    lecteur_description lecteur_puce() const override;
    reponse<etat_ligne> lire_ligne(int fd, unsigned decalage) const override;
    reponse<bool> mode_exclusif(int pid, int numero) const override;
};
