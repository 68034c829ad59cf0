#include "publication/processus_journal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

std::vector<std::string> arguments_publication(const source_journal& source, const std::string& curseur,
                                               bool suivre) {
    std::vector<std::string> arguments =
        arguments_journalctl(source, std::nullopt, std::nullopt,
                             curseur.empty() ? std::nullopt : std::optional<std::string>(curseur), suivre);
    if (suivre && curseur.empty()) {
        // Following from the start: --follow alone would begin at the last ten entries.
        arguments.push_back("--lines=all");
    }
    return arguments;
}

processus_journal::processus_journal(processus_journal&& autre) noexcept
    : pid_(std::exchange(autre.pid_, -1)), sortie_(std::move(autre.sortie_)) {}

processus_journal& processus_journal::operator=(processus_journal&& autre) noexcept {
    if (this != &autre) {
        terminer();
        pid_ = std::exchange(autre.pid_, -1);
        sortie_ = std::move(autre.sortie_);
    }
    return *this;
}

processus_journal::~processus_journal() { terminer(); }

bool processus_journal::lancer(const std::vector<std::string>& arguments) {
    int tube[2];
    if (::pipe2(tube, O_CLOEXEC) != 0) {
        return false;
    }
    descripteur lecture(tube[0]);
    descripteur ecriture(tube[1]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // A pipe shows the child's failure to start: the exec's errno comes back on it.
    int tube_erreur[2];
    if (::pipe2(tube_erreur, O_CLOEXEC) != 0) {
        return false;
    }
    descripteur erreur_lecture(tube_erreur[0]);
    descripteur erreur_ecriture(tube_erreur[1]);
    const pid_t pid = ::fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        ::dup2(ecriture.valeur(), STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        const int numero = errno;
        [[maybe_unused]] const ssize_t n = ::write(erreur_ecriture.valeur(), &numero, sizeof numero);
        ::_exit(127);
    }
    ecriture.fermer();
    erreur_ecriture.fermer();
    int numero = 0;
    ssize_t lus;
    do {
        lus = ::read(erreur_lecture.valeur(), &numero, sizeof numero);
    } while (lus < 0 && errno == EINTR);
    pid_ = pid;
    if (lus == static_cast<ssize_t>(sizeof numero)) {
        attendre();
        errno = numero;
        return false;
    }
    sortie_ = std::move(lecture);
    return true;
}

ssize_t processus_journal::lire(char* tampon, std::size_t taille) {
    ssize_t lus;
    do {
        lus = ::read(sortie_.valeur(), tampon, taille);
    } while (lus < 0 && errno == EINTR);
    return lus;
}

int processus_journal::attendre() {
    if (pid_ < 0) {
        return -1;
    }
    int statut = 0;
    while (::waitpid(pid_, &statut, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    sortie_.fermer();
    if (WIFSIGNALED(statut)) {
        return 128 + WTERMSIG(statut);
    }
    return WEXITSTATUS(statut);
}

void processus_journal::terminer() {
    if (pid_ >= 0) {
        ::kill(pid_, SIGTERM);
        attendre();
    }
    sortie_.fermer();
}
