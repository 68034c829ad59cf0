// The serial back end's read time-out on the guest's real UART, nothing on the line:
//   delai PORT alarme   a SA_RESTART handler of SIGALRM runs every 250 ms for 5 s during the read
//   delai PORT arret    a child stops the process (SIGSTOP) at 1 s for 2 s, past the deadline
// The time-out is set to 2 s. Prints "clé valeur" lines for the guest's report: how the read
// ended, its duration, the signals handled, and how long it went on once the process ran again.
// Built statically for each machine by .ci/noyau, with board/linux/serie.cpp.
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board/linux/serie.h"

namespace {

constexpr int bauds = 115200;
constexpr int delai_dixiemes = 20;
constexpr long intervalle_alarme_us = 250'000;
constexpr int alarmes = 20;  // 5 s of them: a read restarted by each lasts 7 s
constexpr timespec avant_arret{1, 0};
constexpr timespec duree_arret{2, 0};  // continued at 3 s: a restarted VTIME ends at 5 s

volatile sig_atomic_t alarmes_recues = 0;

void alarme(int) {
    alarmes_recues = alarmes_recues + 1;
    if (alarmes_recues >= alarmes) {
        const itimerval arret{};
        setitimer(ITIMER_REAL, &arret, nullptr);
    }
}

long ms_entre(const timespec& debut, const timespec& fin) {
    return (fin.tv_sec - debut.tv_sec) * 1000L + (fin.tv_nsec - debut.tv_nsec) / 1'000'000L;
}

timespec maintenant() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const bool par_alarme = argc == 3 && std::strcmp(argv[2], "alarme") == 0;
    const bool par_arret = argc == 3 && std::strcmp(argv[2], "arret") == 0;
    if (!par_alarme && !par_arret) {
        std::fprintf(stderr, "usage: delai PORT alarme|arret\n");
        return 2;
    }
    const int port = serie::ouvrir(argv[1], bauds);
    if (port < 0 || serie::changer_delai_lecture(port, delai_dixiemes) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    int tube[2] = {-1, -1};
    pid_t enfant = -1;
    if (par_alarme) {
        struct sigaction action {};
        action.sa_handler = alarme;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, nullptr);
        const itimerval periode{{0, intervalle_alarme_us}, {0, intervalle_alarme_us}};
        setitimer(ITIMER_REAL, &periode, nullptr);
    } else {
        if (pipe(tube) != 0 || (enfant = fork()) < 0) {
            std::perror("fork");
            return 1;
        }
        if (enfant == 0) {
            const pid_t parent = getppid();
            nanosleep(&avant_arret, nullptr);
            kill(parent, SIGSTOP);
            nanosleep(&duree_arret, nullptr);
            const timespec reprise = maintenant();
            kill(parent, SIGCONT);
            _exit(write(tube[1], &reprise, sizeof reprise) == sizeof reprise ? 0 : 1);
        }
        close(tube[1]);
    }
    const timespec debut = maintenant();
    const int lu = serie::lire_octet(port);
    const int erreur = errno;
    const timespec fin = maintenant();
    if (lu >= 0) {
        std::printf("fin octet\n");
    } else if (erreur == ETIMEDOUT) {
        std::printf("fin delai_depasse\n");
    } else {
        std::printf("fin erreur_%d\n", erreur);
    }
    std::printf("duree_ms %ld\n", ms_entre(debut, fin));
    if (par_alarme) {
        std::printf("signaux %d\n", static_cast<int>(alarmes_recues));
    } else {
        timespec reprise{};
        const bool dite = read(tube[0], &reprise, sizeof reprise) == sizeof reprise;
        int statut = 0;
        waitpid(enfant, &statut, 0);
        if (dite) {
            std::printf("apres_reprise_ms %ld\n", ms_entre(reprise, fin));
        }
    }
    serie::fermer(port);
    return 0;
}
