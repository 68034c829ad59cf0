// Finding the Pi's GPIO chip, and the GPIO back end's failures on a machine without it.
#include "board/linux/gpio.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/linux/ligne_gpio.h"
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

// Stands in for the chip's line ioctls: notes every request and every value set, in order, as
// the kernel's gpio trace events would show them. Each request gets a real descriptor.
struct noyau_note {
    static inline std::vector<std::string> appels;
    static inline std::map<int, unsigned> lignes_des_requetes;
    static inline int refus = 0;  // errno of the next request, 0: granted

    static int demander(int, gpio_v2_line_request* requete) {
        if (refus != 0) {
            errno = std::exchange(refus, 0);
            return -1;
        }
        const unsigned ligne = requete->offsets[0];
        if (requete->config.flags == GPIO_V2_LINE_FLAG_OUTPUT) {
            const bool un_attribut = requete->config.num_attrs == 1 &&
                                     requete->config.attrs[0].attr.id ==
                                         GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES &&
                                     requete->config.attrs[0].mask == 1;
            appels.push_back("demande " + std::to_string(ligne) + " sortie " +
                             (un_attribut ? std::to_string(requete->config.attrs[0].attr.values)
                                          : "sans niveau"));
        } else {
            appels.push_back("demande " + std::to_string(ligne) + " entree");
        }
        requete->fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        lignes_des_requetes[requete->fd] = ligne;
        return 0;
    }
    static int valeurs(int requete, gpio_v2_line_values* valeurs) {
        appels.push_back("valeur " + std::to_string(lignes_des_requetes[requete]) + " " +
                         std::to_string(valeurs->bits & valeurs->mask));
        return 0;
    }
};

// The GPIO back end on a prepared Pi chip whose line ioctls are noted, not made.
class lignes_gpio_test : public testing::Test {
protected:
    void SetUp() override {
        arbre_.fichier("dev/gpiochip0", "pinctrl-bcm2711\nID_SDA\nID_SCL\nGPIO2\n");
        noyau_note::appels.clear();
        remplacer_appels_ligne({noyau_note::demander, noyau_note::valeurs});
        avant_ = descripteurs_ouverts();
        ASSERT_EQ(gpio::preparer_avec(lire_fichier_prepare), 0);
    }
    void TearDown() override {
        gpio::tout_rendre();
        remplacer_appels_ligne(appels_du_noyau());
        EXPECT_EQ(descripteurs_ouverts(), avant_);
    }
    // Lines held now, beyond the chip.
    int lignes_tenues() const { return descripteurs_ouverts() - avant_ - 1; }

    dossier_temporaire arbre_;
    racine_essai racine_{arbre_.chemin()};
    int avant_ = 0;
};

TEST_F(lignes_gpio_test, chaque_sortie_est_demandee_au_niveau_ou_elle_est_d_abord_mise) {
    using appels = std::vector<std::string>;
    // A node's start: three outputs, then their levels (wake lines high, data mode low).
    for (const int broche : {0, 3, 2}) {
        EXPECT_EQ(gpio::choisir_mode(broche, mode_sortie), 0);
    }
    EXPECT_EQ(noyau_note::appels, appels{});  // nothing driven before a level is known
    EXPECT_EQ(gpio::ecrire(0, niveau_haut), 0);
    EXPECT_EQ(gpio::ecrire(3, niveau_haut), 0);
    EXPECT_EQ(gpio::ecrire(2, niveau_bas), 0);
    EXPECT_EQ(noyau_note::appels,
              (appels{"demande 17 sortie 1", "demande 22 sortie 1", "demande 27 sortie 0"}));
    EXPECT_EQ(lignes_tenues(), 3);
    // The next attempt: the lines stay held at their levels, and are only driven again.
    noyau_note::appels.clear();
    for (const int broche : {0, 3, 2}) {
        pinMode(broche, mode_sortie);
    }
    digitalWrite(0, niveau_haut);
    digitalWrite(0, niveau_bas);  // the wake pulse of the peripheral's stop sequence
    EXPECT_EQ(noyau_note::appels, (appels{"valeur 17 1", "valeur 17 0"}));
    EXPECT_EQ(lignes_tenues(), 3);
}

TEST_F(lignes_gpio_test, une_entree_est_demandee_tout_de_suite_et_une_demande_refusee_se_redemande) {
    using appels = std::vector<std::string>;
    EXPECT_EQ(gpio::choisir_mode(4, 0), 0);
    EXPECT_EQ(noyau_note::appels, appels{"demande 23 entree"});
    errno = 0;
    EXPECT_EQ(gpio::ecrire(4, niveau_haut), -1);
    EXPECT_EQ(errno, EPERM);
    // Made an output: the input's request goes, the output's waits for its level.
    EXPECT_EQ(gpio::choisir_mode(4, mode_sortie), 0);
    EXPECT_EQ(lignes_tenues(), 0);
    noyau_note::refus = EBUSY;  // another program holds the line
    errno = 0;
    EXPECT_EQ(gpio::ecrire(4, niveau_haut), -1);
    EXPECT_EQ(errno, EBUSY);
    EXPECT_EQ(lignes_tenues(), 0);
    EXPECT_EQ(gpio::ecrire(4, niveau_haut), 0);
    EXPECT_EQ(noyau_note::appels, (appels{"demande 23 entree", "demande 23 sortie 1"}));
    EXPECT_EQ(lignes_tenues(), 1);
}

}  // namespace
