// Finding the Pi's GPIO chip, and the GPIO back end's failures on a machine without it.
#include "board/linux/gpio.h"

#include <limits.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/linux/puce_gpio.h"
#include "tests/linux/outils.h"

namespace {

TEST(puces_presentes_test, les_puces_gpio_dans_l_ordre_de_leur_numero) {
    dossier_temporaire arbre;
    for (const char* nom : {"gpiochip10", "gpiochip2", "gpiochip0", "gpiochip", "gpiochipA",
                            "gpiochip2x", "ttyAMA0", "i2c-1", "gpiomem"}) {
        arbre.fichier(std::string("dev/") + nom);
    }
    std::vector<std::string> noms;
    for (const auto& chemin : puces_presentes(arbre.chemin() / "dev")) {
        noms.push_back(chemin.filename().string());
    }
    EXPECT_EQ(noms, (std::vector<std::string>{"gpiochip0", "gpiochip2", "gpiochip10"}));
    EXPECT_TRUE(puces_presentes(arbre.chemin() / "absent").empty());
}

description_puce puce(std::string etiquette, std::vector<std::string> noms = {}) {
    return description_puce{std::move(etiquette), std::move(noms)};
}

TEST(choix_puce_test, la_ligne_gpio17_puis_l_etiquette_d_un_controleur_de_pi) {
    const std::vector<std::string> lignes_pi4{"ID_SDA", "ID_SCL", "GPIO2", "GPIO17", "GPIO27"};
    struct cas {
        const char* nom;
        std::vector<description_puce> puces;
        std::optional<std::size_t> attendu;
    };
    const std::vector<cas> essais{
        {"Pi 4: the expander first, then the SoC's chip",
         {puce("raspberrypi-exp-gpio", {"BT_ON", "WL_ON"}), puce("pinctrl-bcm2711", lignes_pi4)},
         1},
        {"the marker line wins over an earlier Pi label",
         {puce("pinctrl-bcm2835"), puce("gpio-line-names", lignes_pi4)},
         1},
        {"no line names: the label decides", {puce("gpio-mockup-A"), puce("pinctrl-rp1")}, 1},
        {"Pi 1 to 3 label", {puce("pinctrl-bcm2835")}, 0},
        {"Pi 4 label", {puce("pinctrl-bcm2711")}, 0},
        {"a name or label that only starts the same does not count",
         {puce("pinctrl-bcm2835x", {"GPIO170", "gpio17"}), puce("pinctrl-bcm")},
         std::nullopt},
        {"no chip", {}, std::nullopt},
    };
    for (const cas& essai : essais) {
        EXPECT_EQ(choisir_puce(essai.puces), essai.attendu) << essai.nom;
    }
}

// Test stand-in for the GPIO ioctls: the prepared file holds the label on its first line and
// the line names after it.
std::optional<description_puce> lire_fichier_prepare(int fd) {
    std::string contenu;
    char bloc[256];
    for (off_t position = 0;;) {
        const ssize_t n = pread(fd, bloc, sizeof bloc, position);
        if (n <= 0) {
            break;
        }
        contenu.append(bloc, static_cast<std::size_t>(n));
        position += n;
    }
    if (contenu.empty()) {
        return std::nullopt;  // as a device that does not answer the chip ioctls
    }
    std::istringstream lignes(contenu);
    description_puce description;
    std::getline(lignes, description.etiquette);
    for (std::string nom; std::getline(lignes, nom);) {
        description.noms_lignes.push_back(nom);
    }
    return description;
}

std::string cible(int fd) {
    char chemin[PATH_MAX] = {};
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), chemin,
                               sizeof chemin - 1);
    return n > 0 ? std::string(chemin, static_cast<std::size_t>(n)) : std::string();
}

TEST(ouverture_puce_test, garde_la_puce_du_pi_et_ferme_les_autres) {
    dossier_temporaire arbre;
    arbre.fichier("dev/gpiochip0", "raspberrypi-exp-gpio\nBT_ON\nWL_ON\n");
    arbre.fichier("dev/gpiochip1");  // answers nothing
    arbre.fichier("dev/gpiochip4", "pinctrl-rp1\nID_SDA\nID_SCL\nGPIO2\nGPIO17\n");
    arbre.fichier("dev/gpiochip10", "pinctrl-bcm2835\n");
    const int avant = descripteurs_ouverts();
    {
        const descripteur trouvee = ouvrir_puce_pi(arbre.chemin() / "dev", lire_fichier_prepare);
        ASSERT_TRUE(trouvee.valide());
        EXPECT_EQ(cible(trouvee.valeur()), (arbre.chemin() / "dev/gpiochip4").string());
        EXPECT_EQ(descripteurs_ouverts(), avant + 1);
    }
    EXPECT_EQ(descripteurs_ouverts(), avant);
}

TEST(ouverture_puce_test, echecs_avec_le_bon_errno_et_rien_d_ouvert) {
    struct cas {
        const char* nom;
        std::vector<std::pair<const char*, const char*>> fichiers;
        lecteur_description lire;
        int errno_attendu;
    };
    const std::vector<cas> essais{
        {"no /dev at all", {}, lire_fichier_prepare, ENOENT},
        {"no GPIO chip", {{"dev/ttyAMA0", ""}, {"dev/i2c-1", ""}}, lire_fichier_prepare, ENOENT},
        {"chips, none of a Pi",
         {{"dev/gpiochip0", "gpio-mockup-A\nline0\n"}, {"dev/gpiochip1", ""}},
         lire_fichier_prepare,
         ENODEV},
        // Ordinary files refuse the real chip ioctls.
        {"entries that are not chips", {{"dev/gpiochip0", "pinctrl-bcm2711\nGPIO17\n"}},
         decrire_puce, ENODEV},
    };
    for (const cas& essai : essais) {
        SCOPED_TRACE(essai.nom);
        dossier_temporaire arbre;
        for (const auto& [chemin, contenu] : essai.fichiers) {
            arbre.fichier(chemin, contenu);
        }
        const int avant = descripteurs_ouverts();
        errno = 0;
        EXPECT_FALSE(ouvrir_puce_pi(arbre.chemin() / "dev", essai.lire).valide());
        EXPECT_EQ(errno, essai.errno_attendu);
        EXPECT_EQ(descripteurs_ouverts(), avant);
    }
}

TEST(preparation_gpio_test, sans_la_puce_du_pi_moins_un_a_chaque_appel) {
    struct cas {
        const char* nom;
        bool avec_puce;
        int errno_attendu;
    };
    for (const cas& essai : {cas{"no chip", false, ENOENT}, cas{"not a Pi chip", true, ENODEV}}) {
        SCOPED_TRACE(essai.nom);
        dossier_temporaire arbre;
        if (essai.avec_puce) {
            arbre.fichier("dev/gpiochip0", "pinctrl-bcm2711\n");
        }
        const racine_essai racine(arbre.chemin());
        const int avant = descripteurs_ouverts();
        // The entry point calls it twice per attempt.
        for (int appel = 0; appel < 2; ++appel) {
            errno = 0;
            EXPECT_EQ(wiringPiSetup(), -1);
            EXPECT_EQ(errno, essai.errno_attendu);
        }
        EXPECT_EQ(descripteurs_ouverts(), avant);
    }
}

TEST(broches_gpio_test, refus_sans_puce_ou_hors_table) {
    struct cas {
        const char* nom;
        int broche;
        int mode;
        int errno_attendu;
    };
    for (const cas& essai : {cas{"no chip open", 0, 1, ENODEV}, cas{"pin past the table", 32, 1, EINVAL},
                             cas{"negative pin", -1, 1, EINVAL}, cas{"PWM mode", 1, 2, EINVAL}}) {
        SCOPED_TRACE(essai.nom);
        errno = 0;
        EXPECT_EQ(gpio::choisir_mode(essai.broche, essai.mode), -1);
        EXPECT_EQ(errno, essai.errno_attendu);
    }
    // A pin never made an output is not driven; the board functions just do nothing.
    errno = 0;
    EXPECT_EQ(gpio::ecrire(0, 1), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(gpio::ecrire(40, 1), -1);
    EXPECT_EQ(errno, EINVAL);
    pinMode(0, mode_sortie);
    digitalWrite(0, niveau_haut);
}

}  // namespace
