// Reading what the kernel and the system show in files: /proc, /sys, /boot, /etc. Paths are
// absolute and looked up under the board back end's root, so that the tests read prepared trees.
// Nothing here opens a device.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The whole file, or nothing when it cannot be read.
std::optional<std::string> lire_fichier(std::string_view chemin);

// Where the symbolic link `chemin` points, or nothing when it is not a link.
std::optional<std::string> cible_lien(std::string_view chemin);

// The last component of a path: "rtc-ds1307" for "../../../bus/i2c/drivers/rtc-ds1307".
std::string dernier_element(std::string_view chemin);

// True when something, even a dangling link, is at `chemin`.
bool existe(std::string_view chemin);

struct processus {
    int pid = 0;
    std::string nom;       // the command name the kernel keeps (/proc/PID/comm), 15 bytes at most
    std::string commande;  // its command line, words joined by spaces (/proc/PID/cmdline)
    int descripteur = -1;  // its first descriptor open on the device
};

// The processes with a descriptor open on the character device `numero`, by pid. Only those
// whose descriptors the caller may look at: all of them for root, the caller's own otherwise.
std::vector<processus> processus_ouvrant(dev_t numero);

// The name of group `gid` in /etc/group, or its number when it has no entry there (a group that
// only a directory service such as LDAP knows).
std::string nom_groupe(gid_t gid);
