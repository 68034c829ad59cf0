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

}  // namespace
