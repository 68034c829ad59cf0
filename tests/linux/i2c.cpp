// The I2C back end's failures that a machine without the Pi's bus can reach.
#include "board/linux/i2c.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "board/board.h"
#include "board/linux/serie.h"
#include "tests/linux/outils.h"

namespace {

constexpr int adresse_horloge = 0x68;

TEST(ouverture_i2c_test, echoue_sans_le_bus_avec_le_bon_errno_et_rien_d_ouvert) {
    struct cas {
        const char* nom;
        bool avec_fichier;  // /dev/i2c-1 is an ordinary file: open works, I2C_SLAVE does not
        int adresse;
        int errno_attendu;
    };
    for (const cas& essai : {cas{"bus absent", false, adresse_horloge, ENOENT},
                             cas{"pas un bus i2c", true, adresse_horloge, sous_emulateur ? ENOSYS : ENOTTY},
                             cas{"adresse sur plus de 7 bits", true, 0x80, EINVAL},
                             cas{"adresse negative", true, -1, EINVAL}}) {
        SCOPED_TRACE(essai.nom);
        dossier_temporaire arbre;
        if (essai.avec_fichier) {
            arbre.fichier("dev/i2c-1");
        }
        const racine_essai racine(arbre.chemin());
        const int avant = descripteurs_ouverts();
        errno = 0;
        EXPECT_EQ(wiringPiI2CSetup(essai.adresse), -1);
        EXPECT_EQ(errno, essai.errno_attendu);
        EXPECT_EQ(descripteurs_ouverts(), avant);
    }
}

TEST(registres_i2c_test, une_poignee_qui_n_est_pas_un_peripherique_i2c_donne_moins_un) {
    paire_pty pty;
    ASSERT_TRUE(pty.prete());
    // A serial handle is a valid descriptor, but not one of this table.
    const int serie = serialOpen(pty.esclave(), 115200);
    ASSERT_GE(serie, 0);
    for (const int poignee : {-1, serie, 1 << 20}) {
        SCOPED_TRACE(poignee);
        errno = 0;
        EXPECT_EQ(wiringPiI2CReadReg8(poignee, 0), -1);
        EXPECT_EQ(errno, EBADF);
        errno = 0;
        EXPECT_EQ(wiringPiI2CReadReg16(poignee, 0), -1);
        EXPECT_EQ(errno, EBADF);
        errno = 0;
        EXPECT_EQ(wiringPiI2CWriteReg8(poignee, 0, 0x12), -1);
        EXPECT_EQ(errno, EBADF);
        EXPECT_EQ(i2c::fermer(poignee), -1);
    }
    // Releasing a serial handle as an I2C one leaves the port open.
    liberation_i2c(serie);
    EXPECT_EQ(serie::vider(serie), 0);
    serialClose(serie);
}

}  // namespace
