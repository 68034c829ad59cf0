#include "tests/diagnostic/carte_preparee.h"

#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

#include "board/linux/racine.h"
#include "diagnostic/diagnostic.h"

namespace {

// The chip reader is a plain function, as the back end takes it: it finds the board it answers
// for here, and the chip by the path its descriptor was opened on.
const etat_noyau* noyau_courant = nullptr;

std::string chemin_du_descripteur(int fd) {
    char cible[PATH_MAX] = {};
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), cible, sizeof cible - 1);
    return n > 0 ? std::string(cible, static_cast<std::size_t>(n)) : std::string();
}

// The board's path of an open descriptor of the tree.
std::string chemin_sur_carte(int fd) {
    const std::string racine = chemin_sous_racine("/").string();
    std::string chemin = chemin_du_descripteur(fd);
    if (chemin.starts_with(racine)) {
        chemin.erase(0, racine.size());
    }
    return "/" + chemin;
}

std::optional<description_puce> decrire_puce_preparee(int fd) {
    const auto trouvee = noyau_courant->puces.find(chemin_sur_carte(fd));
    if (trouvee == noyau_courant->puces.end()) {
        return std::nullopt;  // as an entry that is no GPIO chip
    }
    return trouvee->second;
}

// The Pi 4's SoC chip names its 58 lines GPIO0 to GPIO57.
description_puce puce_bcm2711() {
    description_puce puce{"pinctrl-bcm2711", {}};
    for (int ligne = 0; ligne < 58; ++ligne) {
        puce.noms_lignes.push_back("GPIO" + std::to_string(ligne));
    }
    return puce;
}

constexpr std::string_view groupes_carte =
    "root:x:0:\n"
    "dialout:x:20:pi\n"
    "pi:x:1000:\n"
    "gpio:x:997:pi\n"
    "i2c:x:998:pi\n";

}  // namespace

sondes_preparees::sondes_preparees(const etat_noyau& etat) : etat_(etat) { noyau_courant = &etat_; }
sondes_preparees::~sondes_preparees() { noyau_courant = nullptr; }

identite sondes_preparees::appelant() const { return etat_.appelant; }

// The owner's bits for the owner, else the group's for a member, else the others'; root passes.
int sondes_preparees::acces_lecture_ecriture(const std::filesystem::path& chemin) const {
    struct stat etat {};
    if (::stat(chemin.c_str(), &etat) != 0) {
        return errno;
    }
    const identite& qui = etat_.appelant;
    if (qui.uid == 0) {
        return 0;
    }
    mode_t lecture_ecriture = S_IROTH | S_IWOTH;
    int decalage = 0;
    if (etat.st_uid == qui.uid) {
        decalage = 6;
    } else if (std::ranges::find(qui.groupes, etat.st_gid) != qui.groupes.end()) {
        decalage = 3;
    }
    lecture_ecriture <<= decalage;
    return (etat.st_mode & lecture_ecriture) == lecture_ecriture ? 0 : EACCES;
}

int sondes_preparees::choisir_adresse(int fd, int adresse) const {
    if (const auto refus = etat_.refus_adresse.find(adresse); refus != etat_.refus_adresse.end()) {
        return refus->second;
    }
    adresses_choisies_[fd] = adresse;
    return 0;
}

reponse<int> sondes_preparees::recevoir_octet(int fd) const {
    const auto choisie = adresses_choisies_.find(fd);
    if (choisie == adresses_choisies_.end()) {
        return {std::nullopt, EINVAL};  // the program chose no address first
    }
    if (const auto silence = etat_.silences.find(choisie->second); silence != etat_.silences.end()) {
        return {std::nullopt, silence->second};
    }
    return {0x59, 0};
}

lecteur_description sondes_preparees::lecteur_puce() const { return decrire_puce_preparee; }

reponse<etat_ligne> sondes_preparees::lire_ligne(int fd, unsigned decalage) const {
    if (chemin_sur_carte(fd) != "/dev/gpiochip0") {
        return {std::nullopt, EBADF};  // asked another chip than the Pi's
    }
    if (const auto ligne = etat_.lignes.find(decalage); ligne != etat_.lignes.end()) {
        return ligne->second;
    }
    return {etat_ligne{}, 0};
}

// Asked only of a holder of the port, on the descriptor it has the port open as.
reponse<bool> sondes_preparees::mode_exclusif(int pid, int numero) const {
    if (numero != 3) {
        return {std::nullopt, EBADF};
    }
    if (const auto exclusif = etat_.exclusif.find(pid); exclusif != etat_.exclusif.end()) {
        return exclusif->second;
    }
    return {false, 0};
}

carte_preparee::carte_preparee() : racine_(arbre_.chemin()) {
    noyau.appelant = {uid_pi, {uid_pi, gid_dialout, gid_gpio, gid_i2c}};

    noeud_port();
    lien("/dev/serial0", "ttyAMA0");
    fichier("/dev/i2c-1", {}, gid_i2c);
    fichier("/dev/gpiochip0", {}, gid_gpio);
    fichier("/dev/gpiochip1", {}, gid_gpio);
    for (const char* peripherique : {"/dev/i2c-1", "/dev/gpiochip0", "/dev/gpiochip1"}) {
        droits(peripherique, 0660);
    }
    noyau.puces["/dev/gpiochip0"] = puce_bcm2711();
    noyau.puces["/dev/gpiochip1"] = {"raspberrypi-exp-gpio", {"BT_ON", "WL_ON", "PWR_LED_OFF"}};
    fichier("/dev/null");

    fichier("/etc/group", groupes_carte);
    fichier("/proc/cmdline",
            "coherent_pool=1M 8250.nr_uarts=0 snd_bcm2835.enable_headphones=0 console=tty1 "
            "root=PARTUUID=4e639091-02 rootfstype=ext4 fsck.repair=yes rootwait\n");
    fichier("/boot/firmware/cmdline.txt",
            "console=tty1 root=PARTUUID=4e639091-02 rootfstype=ext4 fsck.repair=yes rootwait\n");
    fichier("/boot/cmdline.txt",
            "# The file you are looking for has moved to /boot/firmware/cmdline.txt\n");
    dossier("/sys/class/tty/ttyAMA0");
    dossier("/sys/class/tty/ttyS0");
    dossier("/sys/bus/i2c/devices");

    // Processes with other things open than the port.
    processus(1, "systemd", "/dev/null");
    processus(735, "bash", "/dev/null");
}

std::filesystem::path carte_preparee::sous_arbre(std::string_view chemin) const {
    return arbre_.chemin() / std::filesystem::path(chemin).relative_path();
}

void carte_preparee::fichier(std::string_view chemin, std::string_view contenu, gid_t groupe_proprietaire) {
    arbre_.fichier(std::filesystem::path(chemin).relative_path().string(), contenu);
    groupe(chemin, groupe_proprietaire);
}

void carte_preparee::dossier(std::string_view chemin) { std::filesystem::create_directories(sous_arbre(chemin)); }

void carte_preparee::lien(std::string_view chemin, const std::string& cible) {
    retirer(chemin);
    std::filesystem::create_directories(sous_arbre(chemin).parent_path());
    std::filesystem::create_symlink(cible, sous_arbre(chemin));
}

void carte_preparee::lien_vers_noeud(std::string_view chemin, std::string_view noeud) {
    lien(chemin, sous_arbre(noeud).string());
}

// The PL011's own numbers, major 204 minor 64, owned by the dialout group as udev leaves it.
void carte_preparee::noeud_port(gid_t groupe_proprietaire) {
    retirer("/dev/ttyAMA0");
    dossier("/dev");
    const std::filesystem::path noeud = sous_arbre("/dev/ttyAMA0");
    if (mknod(noeud.c_str(), S_IFCHR | 0660, makedev(204, 64)) != 0) {
        prete_ = false;
        return;
    }
    groupe("/dev/ttyAMA0", groupe_proprietaire);
    droits("/dev/ttyAMA0", 0660);  // whatever the umask took from mknod's mode
}

void carte_preparee::retirer(std::string_view chemin) {
    std::error_code ignoree;
    std::filesystem::remove_all(sous_arbre(chemin), ignoree);
}

void carte_preparee::groupe(std::string_view chemin, gid_t groupe_proprietaire) {
    if (lchown(sous_arbre(chemin).c_str(), static_cast<uid_t>(-1), groupe_proprietaire) != 0 &&
        groupe_proprietaire != getegid()) {
        prete_ = false;  // only root gives a file to another group than its own
    }
}

void carte_preparee::droits(std::string_view chemin, mode_t mode) {
    if (chmod(sous_arbre(chemin).c_str(), mode) != 0) {
        prete_ = false;
    }
}

void carte_preparee::processus(int pid, std::string_view nom, std::string_view noeud, std::string_view commande) {
    const std::string dossier_processus = "/proc/" + std::to_string(pid);
    fichier(dossier_processus + "/comm", std::string(nom) + "\n");
    std::string arguments(commande);  // each argument ended by a zero byte, as the kernel shows them
    std::ranges::replace(arguments, ' ', '\0');
    if (!arguments.empty()) {
        arguments.push_back('\0');
    }
    fichier(dossier_processus + "/cmdline", arguments);
    dossier(dossier_processus + "/fd");
    lien(dossier_processus + "/fd/0", "/dev/null");
    lien_vers_noeud(dossier_processus + "/fd/3", noeud);
}

carte_preparee::rapport carte_preparee::diagnostiquer() const {
    const sondes_preparees sondes(noyau);
    std::ostringstream sortie;
    const int statut = ::diagnostiquer(sondes, sortie);
    return {sortie.str(), statut};
}
