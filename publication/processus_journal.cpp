#include "publication/processus_journal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

std::vector<std::string> arguments_publication(const source_journal& source, const std::string& curseur,
                                               bool suivre) {
    // journalctl follows a file by watching its folder, which a bare name does not give
    // (sd_journal_get_fd: EDESTADDRREQ, "Destination address required").
    source_journal suivie = source;
    if (suivie.type == source_journal::genre::fichier && suivie.chemin.find('/') == std::string::npos) {
        suivie.chemin = "./" + suivie.chemin;
    }
    std::vector<std::string> arguments =
        arguments_journalctl(suivie, std::nullopt, std::nullopt,
                             curseur.empty() ? std::nullopt : std::optional<std::string>(curseur), suivre);
    if (suivre && curseur.empty()) {
        // Following from the start: --follow alone would begin at the last ten entries.
        arguments.push_back("--lines=all");
    }
    return arguments;
}

processus_journal::processus_journal(processus_journal&& autre) noexcept
    : pid_(std::exchange(autre.pid_, -1)), sortie_(std::move(autre.sortie_)), erreurs_(std::move(autre.erreurs_)) {}

processus_journal& processus_journal::operator=(processus_journal&& autre) noexcept {
    if (this != &autre) {
        terminer();
        pid_ = std::exchange(autre.pid_, -1);
        sortie_ = std::move(autre.sortie_);
        erreurs_ = std::move(autre.erreurs_);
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
    int tube_messages[2];
    if (::pipe2(tube_messages, O_CLOEXEC) != 0) {
        return false;
    }
    descripteur messages_lecture(tube_messages[0]);
    descripteur messages_ecriture(tube_messages[1]);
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
        ::dup2(messages_ecriture.valeur(), STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        const int numero = errno;
        [[maybe_unused]] const ssize_t n = ::write(erreur_ecriture.valeur(), &numero, sizeof numero);
        ::_exit(127);
    }
    ecriture.fermer();
    messages_ecriture.fermer();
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
    erreurs_ = std::move(messages_lecture);
    return true;
}

std::vector<std::string> processus_journal::lire_erreurs() {
    char tampon[4096];
    ssize_t lus;
    do {
        lus = ::read(erreurs_.valeur(), tampon, sizeof tampon);
    } while (lus < 0 && errno == EINTR);
    if (lus > 0) {
        messages_.append(tampon, static_cast<std::size_t>(lus));
    } else {
        erreurs_.fermer();
    }
    std::vector<std::string> lignes;
    for (std::size_t fin = messages_.find('\n'); fin != std::string::npos; fin = messages_.find('\n')) {
        lignes.push_back(messages_.substr(0, fin));
        messages_.erase(0, fin + 1);
    }
    // A line without its end: taken whole at the end of the output, or once it is too long to wait for.
    if (!messages_.empty() && (!erreurs_.valide() || messages_.size() > taille_ligne_max)) {
        lignes.push_back(std::move(messages_));
        messages_.clear();
    }
    return lignes;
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
    erreurs_.fermer();
}
