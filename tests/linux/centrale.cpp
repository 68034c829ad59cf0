// The programs the user runs on the two boards, started on this machine, which has no I2C bus.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct sortie_programme {
    std::string standard;
    std::string erreurs;
    int statut = -1;
};

// Under a cross build the test runs in an emulator, which must start the program too.
std::vector<std::string> commande(const char* programme) {
    std::vector<std::string> mots;
    std::istringstream emulateur(QUENTO_EMULATEUR);
    for (std::string mot; std::getline(emulateur, mot, '|');) {
        if (!mot.empty()) {
            mots.push_back(mot);
        }
    }
    mots.emplace_back(programme);
    return mots;
}

sortie_programme lancer(const std::vector<std::string>& mots) {
    int sortie[2];
    int erreurs[2];
    if (pipe2(sortie, O_CLOEXEC) != 0 || pipe2(erreurs, O_CLOEXEC) != 0) {
        return {};
    }
    const pid_t enfant = fork();
    if (enfant == 0) {
        const int rien = open("/dev/null", O_RDONLY);
        dup2(rien, STDIN_FILENO);
        dup2(sortie[1], STDOUT_FILENO);
        dup2(erreurs[1], STDERR_FILENO);
        std::vector<char*> arguments;
        for (const std::string& mot : mots) {
            arguments.push_back(const_cast<char*>(mot.c_str()));
        }
        arguments.push_back(nullptr);
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    close(sortie[1]);
    close(erreurs[1]);
    sortie_programme resultat;
    pollfd flux[2] = {{sortie[0], POLLIN, 0}, {erreurs[0], POLLIN, 0}};
    std::string* textes[2] = {&resultat.standard, &resultat.erreurs};
    for (int ouverts = 2; ouverts > 0;) {
        if (poll(flux, 2, -1) < 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (flux[i].fd >= 0 && flux[i].revents != 0) {
                char bloc[512];
                const ssize_t n = read(flux[i].fd, bloc, sizeof bloc);
                if (n > 0) {
                    textes[i]->append(bloc, static_cast<std::size_t>(n));
                } else {
                    close(flux[i].fd);
                    flux[i].fd = -1;
                    --ouverts;
                }
            }
        }
    }
    int statut = 0;
    if (enfant > 0 && waitpid(enfant, &statut, 0) == enfant && WIFEXITED(statut)) {
        resultat.statut = WEXITSTATUS(statut);
    }
    return resultat;
}

// Both programs open their board the same way and end on the same message and status.
TEST(programmes_test, sans_bus_i2c_le_disent_et_sortent_en_echec) {
    if (std::filesystem::exists("/dev/i2c-1")) {
        GTEST_SKIP() << "this machine has an I2C bus";
    }
    for (const char* programme : {QUENTO_CENTRALE, QUENTO_PERIPHERIQUE}) {
        SCOPED_TRACE(programme);
        const sortie_programme resultat = lancer(commande(programme));
        EXPECT_EQ(resultat.erreurs, "Impossible de d\xc3\xa9marer l'I2C\n");
        EXPECT_EQ(resultat.standard, "");
        EXPECT_EQ(resultat.statut, 1);
    }
}

std::vector<std::string> avec(const char* programme, std::vector<std::string> arguments) {
    std::vector<std::string> mots = commande(programme);
    mots.insert(mots.end(), arguments.begin(), arguments.end());
    return mots;
}

// An argument the peripheral's program does not know starts no run: one line, status 2.
TEST(programmes_test, quento_peripherique_refuse_un_argument_inconnu_sans_rien_ouvrir) {
    const std::string utilisation = " ; utilisation : quento-peripherique [--adresse | --aide | --version]\n";
    struct cas {
        std::vector<std::string> arguments;
        std::string erreur;
    };
    const cas essais[] = {
        {{"--adress"}, "quento-peripherique : argument inconnu \xc2\xab --adress \xc2\xbb" + utilisation},
        {{"-h"}, "quento-peripherique : argument inconnu \xc2\xab -h \xc2\xbb" + utilisation},
        {{"--aide=oui"}, "quento-peripherique : argument inconnu \xc2\xab --aide=oui \xc2\xbb" + utilisation},
        {{"adresse"}, "quento-peripherique : argument inconnu \xc2\xab adresse \xc2\xbb" + utilisation},
        {{""}, "quento-peripherique : argument inconnu \xc2\xab  \xc2\xbb" + utilisation},
        {{"--adresse", "--aide"}, "quento-peripherique : un seul argument \xc3\xa0 la fois" + utilisation},
    };
    for (const cas& essai : essais) {
        SCOPED_TRACE(essai.arguments.front());
        const sortie_programme resultat = lancer(avec(QUENTO_PERIPHERIQUE, essai.arguments));
        EXPECT_EQ(resultat.erreurs, essai.erreur);
        EXPECT_EQ(resultat.standard, "");
        EXPECT_EQ(resultat.statut, 2);
    }
}

TEST(programmes_test, quento_peripherique_donne_son_aide_et_sa_version) {
    const sortie_programme aide = lancer(avec(QUENTO_PERIPHERIQUE, {"--aide"}));
    EXPECT_TRUE(aide.standard.starts_with("Utilisation : quento-peripherique [--adresse | --aide | --version]\n"))
        << aide.standard;
    EXPECT_NE(aide.standard.find("  --adresse "), std::string::npos);
    EXPECT_EQ(aide.erreurs, "");
    EXPECT_EQ(aide.statut, 0);
    const sortie_programme help = lancer(avec(QUENTO_PERIPHERIQUE, {"--help"}));
    EXPECT_EQ(help.standard, aide.standard);
    EXPECT_EQ(help.statut, 0);
    const sortie_programme version = lancer(avec(QUENTO_PERIPHERIQUE, {"--version"}));
    EXPECT_EQ(version.standard, "quento-peripherique " QUENTO_VERSION "\n");
    EXPECT_EQ(version.erreurs, "");
    EXPECT_EQ(version.statut, 0);
}

TEST(programmes_test, quento_peripherique_adresse_sans_uart_le_dit) {
    if (std::filesystem::exists("/dev/ttyAMA0")) {
        GTEST_SKIP() << "this machine has the Pi's UART";
    }
    const sortie_programme resultat = lancer(avec(QUENTO_PERIPHERIQUE, {"--adresse"}));
    EXPECT_EQ(resultat.erreurs,
              "quento-peripherique : impossible d'ouvrir le port /dev/ttyAMA0 : No such file or directory\n");
    EXPECT_EQ(resultat.standard, "");
    EXPECT_EQ(resultat.statut, 1);
}

}  // namespace
