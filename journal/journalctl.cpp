#include "journal/journalctl.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "commun/descripteur.h"

namespace {

constexpr std::size_t taille_lecture = 1 << 16;
constexpr std::size_t erreurs_max = 1 << 16;

// The child: waited for exactly once; ended if its owner goes before it has.
class enfant {
public:
    explicit enfant(pid_t pid) noexcept : pid_(pid) {}
    enfant(const enfant&) = delete;
    enfant& operator=(const enfant&) = delete;
    ~enfant() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            attendre();
        }
    }
    // Its exit status, 128 + the signal that ended it.
    int attendre() noexcept {
        int etat = 0;
        while (::waitpid(pid_, &etat, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        if (WIFEXITED(etat)) {
            return WEXITSTATUS(etat);
        }
        return WIFSIGNALED(etat) ? 128 + WTERMSIG(etat) : 255;
    }

private:
    pid_t pid_;
};

bool tube(descripteur& lecture, descripteur& ecriture) {
    int bouts[2];
    if (::pipe2(bouts, O_CLOEXEC) != 0) {
        return false;
    }
    lecture = descripteur(bouts[0]);
    ecriture = descripteur(bouts[1]);
    return true;
}

}  // namespace

std::vector<std::string> arguments_journalctl(const source_journal& source, std::optional<std::int64_t> depuis_us,
                                              std::optional<std::int64_t> jusqua_us,
                                              const std::optional<std::string>& apres_curseur, bool suivre) {
    std::vector<std::string> arguments{"journalctl", "--no-pager", "--output=export",
                                       "--output-fields=" + std::string(champs_utiles)};
    arguments.push_back(argument_source(source));
    // "@seconds": the instant quento-releves has already read from the user's text.
    const auto instant = [](std::int64_t us) {
        char texte[40];
        std::snprintf(texte, sizeof texte, "@%lld.%06lld", static_cast<long long>(us / 1000000),
                      static_cast<long long>(us % 1000000 < 0 ? -(us % 1000000) : us % 1000000));
        return std::string(texte);
    };
    if (depuis_us) {
        arguments.push_back("--since=" + instant(*depuis_us));
    }
    if (jusqua_us) {
        arguments.push_back("--until=" + instant(*jusqua_us));
    }
    if (apres_curseur) {
        arguments.push_back("--after-cursor=" + *apres_curseur);
    }
    if (suivre) {
        arguments.push_back("--follow");
    }
    return arguments;
}

std::string argument_source(const source_journal& source) {
    switch (source.type) {
    case source_journal::genre::fichier:
        return "--file=" + source.chemin;
    case source_journal::genre::repertoire:
        return "--directory=" + source.chemin;
    case source_journal::genre::espace_de_noms:
        break;
    }
    return std::string("--namespace=") + espace_de_noms;
}

lecture_journalctl lire_par_journalctl(const std::vector<std::string>& arguments, lecteur_executions& lecteur,
                                       const std::function<void()>& apres_morceau) {
    lecture_journalctl lue = lancer_journalctl(arguments, [&](std::string_view morceau) {
        lecteur.lire(morceau);
        if (apres_morceau) {
            apres_morceau();
        }
    });
    if (lue.lance) {
        lecteur.terminer();
    }
    return lue;
}

lecture_journalctl lancer_journalctl(const std::vector<std::string>& arguments,
                                     const std::function<void(std::string_view)>& recevoir) {
    lecture_journalctl lue;
    descripteur sortie_lue, sortie_ecrite, erreurs_lues, erreurs_ecrites, echec_lu, echec_ecrit;
    if (!tube(sortie_lue, sortie_ecrite) || !tube(erreurs_lues, erreurs_ecrites) || !tube(echec_lu, echec_ecrit)) {
        lue.erreur_systeme = errno;
        return lue;
    }
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        lue.erreur_systeme = errno;
        return lue;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here: the descriptors in place, then the program.
        // exec closes the third pipe (O_CLOEXEC); a failed exec writes its errno into it.
        ::dup2(sortie_ecrite.valeur(), STDOUT_FILENO);
        ::dup2(erreurs_ecrites.valeur(), STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        const int numero = errno;
        [[maybe_unused]] const auto ecrit = ::write(echec_ecrit.valeur(), &numero, sizeof numero);
        ::_exit(127);
    }
    enfant processus(pid);
    sortie_ecrite.fermer();
    erreurs_ecrites.fermer();
    echec_ecrit.fermer();
    int numero = 0;
    ssize_t n;
    while ((n = ::read(echec_lu.valeur(), &numero, sizeof numero)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof numero)) {
        lue.erreur_systeme = numero;
        processus.attendre();
        return lue;
    }
    lue.lance = true;

    std::string tampon(taille_lecture, '\0');
    pollfd attentes[2] = {{sortie_lue.valeur(), POLLIN, 0}, {erreurs_lues.valeur(), POLLIN, 0}};
    int ouverts = 2;
    while (ouverts > 0) {
        if (::poll(attentes, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (attentes[i].fd < 0 || attentes[i].revents == 0) {
                continue;
            }
            const ssize_t lus = ::read(attentes[i].fd, tampon.data(), tampon.size());
            if (lus < 0 && errno == EINTR) {
                continue;
            }
            if (lus <= 0) {
                attentes[i].fd = -1;
                --ouverts;
                continue;
            }
            const std::string_view morceau(tampon.data(), static_cast<std::size_t>(lus));
            if (i == 0) {
                recevoir(morceau);
            } else if (lue.erreurs.size() < erreurs_max) {
                lue.erreurs.append(morceau.substr(0, erreurs_max - lue.erreurs.size()));
            }
        }
    }
    lue.statut = processus.attendre();
    return lue;
}
