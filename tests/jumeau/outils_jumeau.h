// What the tests of quento-jumeau share: the executable started as a user starts it, and a
// null-modem cable between two descriptors (two pseudo-terminals' masters, or one and a socket).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "commun/descripteur.h"

inline std::string contenu(const std::filesystem::path& chemin) {
    std::ifstream fichier(chemin, std::ios::binary);
    std::ostringstream texte;
    texte << fichier.rdbuf();
    return texte.str();
}

// Whether the file at `chemin` appears within `borne` (a socket the twin listens on).
inline bool attendre_fichier(const std::filesystem::path& chemin, std::chrono::milliseconds borne) {
    const auto limite = std::chrono::steady_clock::now() + borne;
    while (!std::filesystem::exists(std::filesystem::symlink_status(chemin))) {
        if (std::chrono::steady_clock::now() >= limite) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Whether the file at `chemin` comes to hold `texte` within `borne` (a trace being written).
inline bool attendre_contenu(const std::filesystem::path& chemin, std::string_view texte,
                             std::chrono::milliseconds borne) {
    const auto limite = std::chrono::steady_clock::now() + borne;
    while (contenu(chemin).find(texte) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= limite) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// quento-jumeau with `arguments`, started in `dossier`, its standard output and error in files
// there; `descripteurs_max` bounds its descriptors (RLIMIT_NOFILE), and it then gets none of the
// test's. Killed when the object goes, if it still runs.
class processus_jumeau {
public:
    processus_jumeau(const std::filesystem::path& dossier, const std::vector<std::string>& arguments,
                     std::optional<rlim_t> descripteurs_max = std::nullopt)
        : sortie_(dossier / "jumeau.out"), erreur_(dossier / "jumeau.err") {
        // Under a cross build the twin runs in an emulator, which must be started instead.
        std::vector<std::string> mots;
        std::istringstream emulateur(QUENTO_EMULATEUR);
        for (std::string mot; std::getline(emulateur, mot, '|');) {
            if (!mot.empty()) {
                mots.push_back(mot);
            }
        }
        mots.emplace_back(QUENTO_JUMEAU);
        mots.insert(mots.end(), arguments.begin(), arguments.end());
        pid_ = fork();
        if (pid_ == 0) {
            const int rien = open("/dev/null", O_RDONLY);
            const int sortie = open(sortie_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int erreur = open(erreur_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(rien, STDIN_FILENO);
            dup2(sortie, STDOUT_FILENO);
            dup2(erreur, STDERR_FILENO);
            if (chdir(dossier.c_str()) != 0) {
                _exit(126);
            }
            if (descripteurs_max) {
                close_range(3, ~0U, 0);  // the limit counts its own descriptors only
                rlimit limite{};
                getrlimit(RLIMIT_NOFILE, &limite);
                limite.rlim_cur = *descripteurs_max;
                setrlimit(RLIMIT_NOFILE, &limite);
            }
            std::vector<char*> argv;
            for (std::string& mot : mots) {
                argv.push_back(mot.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~processus_jumeau() {
        if (pid_ > 0 && !statut_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    processus_jumeau(const processus_jumeau&) = delete;
    processus_jumeau& operator=(const processus_jumeau&) = delete;

    void signaler(int signal) const { kill(pid_, signal); }
    pid_t pid() const { return pid_; }

    // Its exit status (128 + N when killed by signal N), or nothing if it still runs after `borne`.
    std::optional<int> attendre(std::chrono::milliseconds borne) {
        const auto limite = std::chrono::steady_clock::now() + borne;
        while (!statut_) {
            int brut = 0;
            const pid_t fini = waitpid(pid_, &brut, WNOHANG);
            if (fini == pid_) {
                statut_ = WIFEXITED(brut) ? WEXITSTATUS(brut) : 128 + WTERMSIG(brut);
            } else if (fini < 0 || std::chrono::steady_clock::now() >= limite) {
                break;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return statut_;
    }

    std::string sortie() const { return contenu(sortie_); }
    std::string erreur() const { return contenu(erreur_); }

private:
    std::filesystem::path sortie_;
    std::filesystem::path erreur_;
    pid_t pid_ = -1;
    std::optional<int> statut_;
};

// Every byte read on one side is written to the other, until the object goes; what came from
// side `b` (the twin's) is kept, so that a test can wait for it.
class cable_null_modem {
public:
    cable_null_modem(int a, int b) : a_(a), b_(b), arret_(eventfd(0, EFD_CLOEXEC)) {
        fil_ = std::thread([this] { relayer(); });
    }
    ~cable_null_modem() {
        const std::uint64_t un = 1;
        [[maybe_unused]] const ssize_t ecrit = write(arret_.valeur(), &un, sizeof un);
        fil_.join();
    }
    cable_null_modem(const cable_null_modem&) = delete;
    cable_null_modem& operator=(const cable_null_modem&) = delete;

    bool attendre_de_b(std::string_view texte, std::chrono::milliseconds borne) {
        std::unique_lock verrou(verrou_);
        return change_.wait_for(verrou, borne, [&] { return venus_de_b_.find(texte) != std::string::npos; });
    }

private:
    void relayer() {
        pollfd surveilles[3] = {{a_, POLLIN, 0}, {b_, POLLIN, 0}, {arret_.valeur(), POLLIN, 0}};
        for (;;) {
            if (poll(surveilles, 3, -1) < 0) {
                return;
            }
            if (surveilles[2].revents != 0) {
                return;
            }
            for (int i = 0; i < 2; ++i) {
                if (surveilles[i].revents == 0) {
                    continue;
                }
                char bloc[512];
                const ssize_t n = read(surveilles[i].fd, bloc, sizeof bloc);
                if (n <= 0) {
                    surveilles[i].fd = -1;  // that side has gone: poll no longer looks at it
                    continue;
                }
                for (ssize_t fait = 0; fait < n;) {
                    const ssize_t ecrit = write(i == 0 ? b_ : a_, bloc + fait, static_cast<std::size_t>(n - fait));
                    if (ecrit <= 0) {
                        break;
                    }
                    fait += ecrit;
                }
                if (i == 1) {
                    const std::lock_guard garde(verrou_);
                    venus_de_b_.append(bloc, static_cast<std::size_t>(n));
                    change_.notify_all();
                }
            }
        }
    }

    int a_;
    int b_;
    descripteur arret_;
    std::mutex verrou_;
    std::condition_variable change_;
    std::string venus_de_b_;
    std::thread fil_;
};
