#include "commun/fichier_sortie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include "commun/texte_erreur.h"

namespace {

// The provisional files of this run, for the signal handler: a run stopped by INT, TERM, HUP or
// PIPE removes them before it dies of that signal. Fixed slots: the handler may not allocate.
constexpr std::size_t places = 8;
constexpr std::size_t longueur_max = 4096;
std::array<std::array<char, longueur_max>, places> provisoires{};
std::array<std::atomic<bool>, places> occupees{};
constexpr std::array<int, 4> signaux_d_arret{SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void effacer_et_mourir(int numero) {
    for (std::size_t i = 0; i < places; ++i) {
        if (occupees[i].load()) {
            ::unlink(provisoires[i].data());
        }
    }
    // Then the default action, only now: `timeout` sends its signal twice (to the process, then to
    // its group), and a second one taken by another thread must not end the process before the
    // files are gone. The process ends of the signal, as it would have.
    struct sigaction defaut {};
    defaut.sa_handler = SIG_DFL;
    sigemptyset(&defaut.sa_mask);
    ::sigaction(numero, &defaut, nullptr);
    ::raise(numero);
}

void armer_une_fois() {
    static const bool arme = [] {
        struct sigaction action {};
        action.sa_handler = effacer_et_mourir;
        sigemptyset(&action.sa_mask);
        for (const int numero : signaux_d_arret) {
            // A signal ignored by whoever started the run stays ignored: nohup ignores HUP, a
            // script's shell INT for what it runs in the background, and such a run must go on.
            struct sigaction herite {};
            if (sigaction(numero, nullptr, &herite) == 0 && herite.sa_handler == SIG_IGN) {
                continue;
            }
            sigaction(numero, &action, nullptr);
        }
        return true;
    }();
    (void)arme;
}

std::size_t retenir(const std::string& chemin) {
    armer_une_fois();
    for (std::size_t i = 0; i < places; ++i) {
        if (!occupees[i].load() && chemin.size() < longueur_max) {
            std::memcpy(provisoires[i].data(), chemin.c_str(), chemin.size() + 1);
            occupees[i].store(true);
            return i;
        }
    }
    return places;  // not cleaned on a signal; never for the three views
}

void oublier(const std::string& chemin) {
    for (std::size_t i = 0; i < places; ++i) {
        if (occupees[i].load() && chemin == provisoires[i].data()) {
            occupees[i].store(false);
        }
    }
}

mode_t masque_creation() {
    const mode_t masque = ::umask(0);
    ::umask(masque);
    return masque;
}

}  // namespace

fichier_sortie::fichier_sortie(std::string chemin, std::string provisoire, int fd, bool cree)
    : chemin_(std::move(chemin)), provisoire_(std::move(provisoire)), flux_(std::make_unique<flux_descripteur>(fd)),
      cree_(cree) {}

fichier_sortie::~fichier_sortie() {
    flux_.reset();
    if (!provisoire_.empty() && !publie_) {
        ::unlink(provisoire_.c_str());
        oublier(provisoire_);
    }
    if (cree_ && !commence_) {
        ::unlink(chemin_.c_str());
    }
}

std::unique_ptr<fichier_sortie> fichier_sortie::preparer(const std::string& chemin, std::string& erreur) {
    const auto echec = [&](int numero) {
        erreur = "impossible d'écrire " + chemin + " : " + texte_erreur(numero);
        return nullptr;
    };
    struct stat ancien {};
    const bool existe = ::lstat(chemin.c_str(), &ancien) == 0;
    if (!existe && errno != ENOENT) {
        return echec(errno);
    }
    if (existe && S_ISDIR(ancien.st_mode)) {
        return echec(EISDIR);
    }
    if (existe && !S_ISREG(ancien.st_mode)) {
        // A device, a pipe, a link: written in place, as it is; emptied only once every view is
        // ready (commencer), so that a refused run leaves a linked file whole too.
        const int fd = ::open(chemin.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            return echec(errno);
        }
        return std::unique_ptr<fichier_sortie>(new fichier_sortie(chemin, "", fd));
    }

    // A file its owner made read-only is not replaced behind their back, as `>` would not write
    // it: judged with the ids open() uses.
    if (existe && ::faccessat(AT_FDCWD, chemin.c_str(), W_OK, AT_EACCESS) != 0) {
        return echec(errno);
    }

    // Beside it, hidden, in the same file system: the rename is then atomic.
    const std::filesystem::path p(chemin);
    std::string modele = (p.parent_path() / ("." + p.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(modele.data(), O_CLOEXEC);
    if (fd < 0 && existe && (errno == EACCES || errno == EPERM)) {
        // A file one may write in a folder one may not (made for its user by someone else):
        // written in place, emptied once every view is ready, as through a link.
        const int en_place = ::open(chemin.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (en_place < 0) {
            return echec(errno);
        }
        return std::unique_ptr<fichier_sortie>(new fichier_sortie(chemin, "", en_place));
    }
    if (fd < 0) {
        return echec(errno);
    }
    auto fichier = std::unique_ptr<fichier_sortie>(new fichier_sortie(chemin, modele, fd));
    retenir(modele);
    // mkostemp makes it 0600: the new file gets the old one's permissions, or the umask's.
    const mode_t droits = existe ? (ancien.st_mode & 0777) : (0666 & ~masque_creation());
    if (::fchmod(fd, droits) != 0) {
        return echec(errno);
    }
    return fichier;
}

std::unique_ptr<fichier_sortie> fichier_sortie::en_place(const std::string& chemin, std::string& erreur) {
    constexpr int drapeaux = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY;
    constexpr mode_t droits = 0666;  // less the umask, as the shell's redirections make files
    // Made here or there already: only a file made here is removed by a run that never begins.
    int fd = ::open(chemin.c_str(), drapeaux | O_EXCL, droits);
    const bool cree = fd >= 0;
    if (!cree && errno == EEXIST) {
        fd = ::open(chemin.c_str(), drapeaux, droits);
    }
    if (fd < 0) {
        erreur = "impossible d'écrire " + chemin + " : " + texte_erreur(errno);
        return nullptr;
    }
    return std::unique_ptr<fichier_sortie>(new fichier_sortie(chemin, "", fd, cree));
}

std::streambuf* fichier_sortie::tampon() { return flux_.get(); }

bool fichier_sortie::commencer(std::string& erreur) {
    commence_ = true;
    if (!provisoire_.empty()) {
        return true;  // a new file already
    }
    struct stat s {};
    if (::fstat(flux_->numero_descripteur(), &s) == 0 && S_ISREG(s.st_mode) && ::ftruncate(flux_->numero_descripteur(), 0) != 0) {
        erreur = "impossible d'écrire " + chemin_ + " : " + texte_erreur(errno);
        return false;
    }
    return true;
}

bool fichier_sortie::publier(std::string& erreur) {
    const auto echec = [&](int numero) {
        erreur = "écriture de " + chemin_ + " impossible : " + texte_erreur(numero);
        return false;
    };
    // On disk before the rename: after a power cut, the old file or the whole new one.
    if (const int numero = provisoire_.empty() ? 0 : flux_->synchroniser_disque(); numero != 0) {
        return echec(numero);
    }
    if (const int numero = flux_->fermer(); numero != 0) {
        return echec(numero);
    }
    if (!provisoire_.empty()) {
        if (::rename(provisoire_.c_str(), chemin_.c_str()) != 0) {
            return echec(errno);
        }
        oublier(provisoire_);
    }
    publie_ = true;
    return true;
}

std::string fichier_sortie::identite(const std::string& chemin) {
    struct stat s {};
    if (::stat(chemin.c_str(), &s) == 0) {
        return std::to_string(s.st_dev) + ":" + std::to_string(s.st_ino);
    }
    std::error_code ignore;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(chemin, ignore), ignore).string();
}
