// The module's UART back end, against a real pseudo-terminal pair.
#include "board/linux/serie.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "tests/linux/outils.h"

namespace {

constexpr int vitesse_module = 115200;
constexpr int garde_fou_ms = 10'000;  // only hit when the code under test is broken

// Reads `combien` bytes from the master side, or fewer if none comes within the safety limit.
std::string lire_maitre(int maitre, std::size_t combien) {
    std::string lus;
    char bloc[4096];
    while (lus.size() < combien) {
        pollfd surveille{maitre, POLLIN, 0};
        if (poll(&surveille, 1, garde_fou_ms) <= 0) {
            break;
        }
        const ssize_t n = read(maitre, bloc, std::min(sizeof bloc, combien - lus.size()));
        if (n <= 0) {
            break;
        }
        lus.append(bloc, static_cast<std::size_t>(n));
    }
    return lus;
}

void ecrire_maitre(int maitre, std::string_view octets) {
    while (!octets.empty()) {
        const ssize_t n = write(maitre, octets.data(), octets.size());
        ASSERT_GT(n, 0);
        octets.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Bytes written on the master reach the slave's input queue asynchronously: wait until the
// port holds `combien` of them.
bool attendre_en_entree(int poignee, int combien) {
    pollfd surveille{poignee, POLLIN, 0};
    if (poll(&surveille, 1, garde_fou_ms) <= 0) {
        return false;
    }
    for (int essais = 0; essais < 1'000'000; ++essais) {
        int en_attente = 0;
        if (ioctl(poignee, FIONREAD, &en_attente) != 0) {
            return false;
        }
        if (en_attente >= combien) {
            return true;
        }
        std::this_thread::yield();
    }
    return false;
}

class port_serie_test : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty_.prete());
        poignee_ = serialOpen(pty_.esclave(), vitesse_module);
        ASSERT_GE(poignee_, 0) << std::strerror(errno);
    }
    void TearDown() override {
        if (poignee_ >= 0) {
            serialClose(poignee_);
        }
    }

    paire_pty pty_;
    int poignee_ = -1;
};

TEST_F(port_serie_test, reglages_que_le_noyau_a_pris) {
    termios pris{};
    ASSERT_EQ(tcgetattr(poignee_, &pris), 0);
    EXPECT_EQ(pris.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    for (const tcflag_t absent : {tcflag_t{PARENB}, tcflag_t{CSTOPB}, tcflag_t{CRTSCTS}}) {
        EXPECT_EQ(pris.c_cflag & absent, 0U) << absent;
    }
    EXPECT_EQ(pris.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    for (const tcflag_t absent : {IXON, IXOFF, IXANY, ICRNL, INLCR, IGNCR, ISTRIP, BRKINT, PARMRK}) {
        EXPECT_EQ(pris.c_iflag & absent, 0U) << absent;
    }
    EXPECT_EQ(pris.c_oflag & OPOST, 0U);
    for (const tcflag_t absent : {ICANON, ECHO, ECHONL, ISIG, IEXTEN}) {
        EXPECT_EQ(pris.c_lflag & absent, 0U) << absent;
    }
    EXPECT_EQ(pris.c_cc[VMIN], 0);
    EXPECT_EQ(pris.c_cc[VTIME], serie::delai_lecture_dixiemes);
    EXPECT_EQ(cfgetispeed(&pris), static_cast<speed_t>(B115200));
    EXPECT_EQ(cfgetospeed(&pris), static_cast<speed_t>(B115200));
    // Blocking reads, so that VTIME is the time-out; not inherited by programs started later.
    EXPECT_EQ(fcntl(poignee_, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(fcntl(poignee_, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
}

TEST_F(port_serie_test, chaque_octet_passe_tel_quel_dans_les_deux_sens) {
    std::string tous;
    for (int octet = 0; octet <= 255; ++octet) {
        tous.push_back(static_cast<char>(octet));
    }
    ecrire_maitre(pty_.maitre(), tous);
    for (int octet = 0; octet <= 255; ++octet) {
        ASSERT_EQ(serialGetchar(poignee_), octet);
    }
    // serialPuts sends a C string: every value but its terminator. Had the port echoed what it
    // received, the echo would come out first.
    serialPuts(poignee_, tous.c_str() + 1);
    EXPECT_EQ(lire_maitre(pty_.maitre(), tous.size() - 1), tous.substr(1));
    pollfd reste{pty_.maitre(), POLLIN, 0};
    EXPECT_EQ(poll(&reste, 1, 0), 0);
}

TEST_F(port_serie_test, un_texte_long_passe_entier_quand_le_noyau_le_prend_par_morceaux) {
    // Far more than the pseudo-terminal buffers: write() takes it in parts.
    std::string texte(1 << 20, '\0');
    for (std::size_t i = 0; i < texte.size(); ++i) {
        texte[i] = static_cast<char>(1 + i % 255);
    }
    std::string recu;
    std::thread lecteur([&] { recu = lire_maitre(pty_.maitre(), texte.size()); });
    serialPuts(poignee_, texte.c_str());
    lecteur.join();
    EXPECT_EQ(recu.size(), texte.size());
    EXPECT_TRUE(recu == texte);
}

TEST_F(port_serie_test, une_ligne_muette_donne_moins_un_apres_le_delai) {
    ASSERT_EQ(serie::changer_delai_lecture(poignee_, 1), 0);
    EXPECT_EQ(serialGetchar(poignee_), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    // The line still works afterwards.
    ecrire_maitre(pty_.maitre(), "\xff");
    EXPECT_EQ(serialGetchar(poignee_), 0xff);
}

TEST_F(port_serie_test, le_vidage_jette_ce_qui_attendait) {
    ecrire_maitre(pty_.maitre(), "AOK\r\nCMD\r\n");
    ASSERT_TRUE(attendre_en_entree(poignee_, 10));
    serialFlush(poignee_);
    int en_attente = -1;
    ASSERT_EQ(ioctl(poignee_, FIONREAD, &en_attente), 0);
    EXPECT_EQ(en_attente, 0);
    ecrire_maitre(pty_.maitre(), "z");
    EXPECT_EQ(serialGetchar(poignee_), 'z');
}

TEST_F(port_serie_test, un_seul_appel_au_noyau_prend_tout_ce_qui_est_arrive) {
    ecrire_maitre(pty_.maitre(), "AOK\r\nCMD\r\n");
    ASSERT_TRUE(attendre_en_entree(poignee_, 10));
    EXPECT_EQ(serie::octets_en_tampon(poignee_), 0);
    EXPECT_EQ(serialGetchar(poignee_), 'A');
    // The other nine bytes are already the port's: the kernel holds none of them any more.
    int en_attente = -1;
    ASSERT_EQ(ioctl(poignee_, FIONREAD, &en_attente), 0);
    EXPECT_EQ(en_attente, 0);
    EXPECT_EQ(serie::octets_en_tampon(poignee_), 9);
    std::string suite;
    for (int i = 0; i < 9; ++i) {
        suite.push_back(static_cast<char>(serialGetchar(poignee_)));
    }
    EXPECT_EQ(suite, "OK\r\nCMD\r\n");
    // Once they are given, the time-out applies again to the next byte.
    ASSERT_EQ(serie::changer_delai_lecture(poignee_, 1), 0);
    EXPECT_EQ(serialGetchar(poignee_), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
}

TEST_F(port_serie_test, le_vidage_jette_aussi_ce_que_le_port_avait_deja_lu) {
    ecrire_maitre(pty_.maitre(), "AOK\r\nCMD\r\n");
    ASSERT_TRUE(attendre_en_entree(poignee_, 10));
    ASSERT_EQ(serialGetchar(poignee_), 'A');
    serialFlush(poignee_);
    ASSERT_EQ(serie::changer_delai_lecture(poignee_, 1), 0);
    EXPECT_EQ(serialGetchar(poignee_), -1);
    ecrire_maitre(pty_.maitre(), "z");
    EXPECT_EQ(serialGetchar(poignee_), 'z');
}

using horloge_essai = std::chrono::steady_clock;

// CPU time of the calling thread, user and system.
std::chrono::microseconds temps_processeur() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto microsecondes = [](const timeval& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    return microsecondes(usage.ru_utime) + microsecondes(usage.ru_stime);
}

// A line whose read() answers at once with nothing must not turn each wait into a spin: every
// time-out lasts its whole delay, asleep.
TEST_F(port_serie_test, une_ligne_morte_attend_chaque_delai_sans_tourner) {
    struct cas {
        const char* nom;
        void (*tuer)(paire_pty&, int poignee);
    };
    const cas essais[] = {
        {"the other side hung up", [](paire_pty& pty, int) { pty.fermer_maitre(); }},
        {"read() returns at once (VTIME 0 behind the port's back)",
         [](paire_pty&, int poignee) {
             termios reglages{};
             ASSERT_EQ(tcgetattr(poignee, &reglages), 0);
             reglages.c_cc[VTIME] = 0;
             ASSERT_EQ(tcsetattr(poignee, TCSANOW, &reglages), 0);
         }},
    };
    constexpr int delais = 3;
    constexpr auto delai = std::chrono::milliseconds(100);  // one tenth, the shortest there is
    for (const cas& essai : essais) {
        SCOPED_TRACE(essai.nom);
        paire_pty pty;
        ASSERT_TRUE(pty.prete());
        const int poignee = serialOpen(pty.esclave(), vitesse_module);
        ASSERT_GE(poignee, 0);
        ASSERT_EQ(serie::changer_delai_lecture(poignee, 1), 0);
        essai.tuer(pty, poignee);
        const auto processeur_avant = temps_processeur();
        const auto debut = horloge_essai::now();
        for (int fois = 1; fois <= delais; ++fois) {
            EXPECT_EQ(serialGetchar(poignee), -1);
            // Never before its deadline.
            EXPECT_GE(horloge_essai::now() - debut, fois * delai) << "time-out " << fois;
        }
        const auto duree = horloge_essai::now() - debut;
        // Asleep, not spinning: the CPU used is a small share of the time waited.
        EXPECT_LT(temps_processeur() - processeur_avant, duree / 2);
        serialClose(poignee);
    }
}

std::atomic<int> signaux_recus{0};
void compter_signal(int) { ++signaux_recus; }

// The state letter of a thread in /proc: 'S' while it sleeps in a system call.
char etat_fil(pid_t fil) {
    std::ifstream stat("/proc/self/task/" + std::to_string(fil) + "/stat");
    std::string ligne;
    std::getline(stat, ligne);
    const auto fin_nom = ligne.rfind(')');
    return fin_nom == std::string::npos || fin_nom + 2 >= ligne.size() ? '?' : ligne[fin_nom + 2];
}

// Interrupts the thread `fil` `combien` times while it sleeps, then runs `ensuite`.
template <class action>
std::thread interrompre(pid_t fil, pthread_t cible, int combien, const std::atomic<bool>& fini,
                        action ensuite) {
    return std::thread([=, &fini] {
        for (int fait = 0; fait < combien && !fini; ++fait) {
            while (!fini && etat_fil(fil) != 'S') {
                std::this_thread::yield();
            }
            const int avant = signaux_recus;
            pthread_kill(cible, SIGUSR1);
            while (!fini && signaux_recus == avant) {
                std::this_thread::yield();
            }
        }
        ensuite();
    });
}

class signaux_pendant_la_lecture_test : public port_serie_test {
protected:
    void SetUp() override {
        port_serie_test::SetUp();
        struct sigaction action {};
        action.sa_handler = compter_signal;
        action.sa_flags = 0;  // no SA_RESTART: the read is interrupted with EINTR
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &ancienne_);
    }
    void TearDown() override {
        sigaction(SIGUSR1, &ancienne_, nullptr);
        port_serie_test::TearDown();
    }

    struct sigaction ancienne_ {};
};

TEST_F(signaux_pendant_la_lecture_test, la_lecture_reprend_et_rend_l_octet) {
    std::atomic<bool> fini{false};
    const int maitre = pty_.maitre();
    std::thread emetteur = interrompre(static_cast<pid_t>(syscall(SYS_gettid)), pthread_self(), 3,
                                       fini, [maitre] { (void)!write(maitre, "k", 1); });
    const int lu = serialGetchar(poignee_);
    fini = true;
    emetteur.join();
    EXPECT_EQ(lu, 'k');
}

TEST_F(signaux_pendant_la_lecture_test, le_delai_finit_par_expirer_malgre_les_signaux) {
    ASSERT_EQ(serie::changer_delai_lecture(poignee_, 1), 0);
    std::atomic<bool> fini{false};
    std::thread emetteur =
        interrompre(static_cast<pid_t>(syscall(SYS_gettid)), pthread_self(), 3, fini, [] {});
    const int lu = serialGetchar(poignee_);
    fini = true;
    emetteur.join();
    EXPECT_EQ(lu, -1);
}

// The kernel restarts a read() that a SA_RESTART handler or a stop cut short, and VTIME with it:
// the time-out is the port's own deadline, which neither pushes back. Real time here: the bounds
// are wide, a restarted VTIME misses them by seconds.
constexpr auto delai_court = std::chrono::milliseconds(100);  // changer_delai_lecture(1)
constexpr auto intervalle_signaux = std::chrono::milliseconds(20);
constexpr auto duree_signaux = std::chrono::seconds(3);  // a read restarted each time outlasts it

class signaux_avec_reprise_test : public port_serie_test {
protected:
    void SetUp() override {
        port_serie_test::SetUp();
        struct sigaction action {};
        action.sa_handler = compter_signal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &ancienne_);
        signaux_recus = 0;
    }
    void TearDown() override {
        sigaction(SIGUSR1, &ancienne_, nullptr);
        port_serie_test::TearDown();
    }

    // Signals the calling thread every 20 ms, for three seconds at most, while it reads.
    std::thread signaler(const std::atomic<bool>& fini) {
        const pthread_t cible = pthread_self();
        return std::thread([cible, &fini] {
            const auto fin = horloge_essai::now() + duree_signaux;
            while (!fini && horloge_essai::now() < fin) {
                pthread_kill(cible, SIGUSR1);
                std::this_thread::sleep_for(intervalle_signaux);
            }
        });
    }

    struct sigaction ancienne_ {};
};

TEST_F(signaux_avec_reprise_test, le_delai_tient_malgre_un_signal_toutes_les_20_ms) {
    ASSERT_EQ(serie::changer_delai_lecture(poignee_, 1), 0);
    std::atomic<bool> fini{false};
    const auto debut = horloge_essai::now();
    std::thread signaleur = signaler(fini);
    const int lu = serialGetchar(poignee_);
    const int erreur = errno;
    const auto duree = horloge_essai::now() - debut;
    fini = true;
    signaleur.join();
    EXPECT_EQ(lu, -1);
    EXPECT_EQ(erreur, ETIMEDOUT);
    EXPECT_GE(duree, delai_court);
    EXPECT_LT(duree, std::chrono::seconds(1)) << "the signals pushed the time-out back";
    EXPECT_GE(signaux_recus, 2);
}

TEST_F(signaux_avec_reprise_test, l_octet_arrive_malgre_les_signaux) {
    std::atomic<bool> fini{false};
    std::thread signaleur = signaler(fini);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ecrire_maitre(pty_.maitre(), "k");
    const int lu = serialGetchar(poignee_);
    fini = true;
    signaleur.join();
    EXPECT_EQ(lu, 'k');
}

// The process stopped (SIGSTOP) while it reads, and continued (SIGCONT) after its deadline: the
// read ends when it runs again, with what came in meanwhile or with ETIMEDOUT, not a whole
// time-out later. A child of the test stops and continues it, and says when it continued.
TEST_F(port_serie_test, un_arret_du_processus_ne_repousse_pas_le_delai) {
    constexpr int dixiemes = 10;  // deadline at 1 s
    constexpr timespec avant_arret{0, 300'000'000};
    constexpr timespec duree_arret{1, 0};  // continued at 1.3 s, past the deadline
    struct cas {
        const char* nom;
        const char* envoye_pendant_l_arret;
        int attendu;
    };
    const cas essais[] = {
        {"nothing comes", "", -1},
        {"a byte comes while it is stopped", "\x5a", 0x5a},
    };
    for (const cas& essai : essais) {
        SCOPED_TRACE(essai.nom);
        ASSERT_EQ(serie::changer_delai_lecture(poignee_, dixiemes), 0);
        int tube[2];
        ASSERT_EQ(pipe(tube), 0);
        // The child ends only once this process has read its word, so never while this process
        // may still be stopped: a stopped process group left orphaned gets SIGHUP from the kernel.
        int liberation[2];
        ASSERT_EQ(pipe(liberation), 0);
        const pid_t parent = getpid();
        const int maitre = pty_.maitre();
        const std::string_view envoi = essai.envoye_pendant_l_arret;
        const pid_t enfant = fork();
        ASSERT_GE(enfant, 0);
        if (enfant == 0) {
            // Only async-signal-safe calls in the child of a threaded program.
            close(liberation[1]);
            nanosleep(&avant_arret, nullptr);
            kill(parent, SIGSTOP);
            if (!envoi.empty() && write(maitre, envoi.data(), envoi.size()) < 0) {
                _exit(1);
            }
            nanosleep(&duree_arret, nullptr);
            timespec reprise{};
            clock_gettime(CLOCK_MONOTONIC, &reprise);
            kill(parent, SIGCONT);
            const bool ecrit = write(tube[1], &reprise, sizeof reprise) == sizeof reprise;
            char rien;
            while (read(liberation[0], &rien, 1) > 0) {
            }
            _exit(ecrit ? 0 : 1);
        }
        close(tube[1]);
        close(liberation[0]);
        const auto debut = horloge_essai::now();
        const int lu = serialGetchar(poignee_);
        const int erreur = errno;
        const auto fin = horloge_essai::now();
        timespec reprise{};
        const bool dite = read(tube[0], &reprise, sizeof reprise) == sizeof reprise;
        close(tube[0]);
        close(liberation[1]);
        int statut = -1;
        waitpid(enfant, &statut, 0);
        ASSERT_TRUE(dite && WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
        const horloge_essai::time_point continue_a(std::chrono::seconds(reprise.tv_sec) +
                                                   std::chrono::nanoseconds(reprise.tv_nsec));
        EXPECT_EQ(lu, essai.attendu);
        if (essai.attendu < 0) {
            EXPECT_EQ(erreur, ETIMEDOUT);
        }
        EXPECT_GE(fin - debut, std::chrono::milliseconds(100) * dixiemes);
        EXPECT_GE(fin, continue_a) << "the read ended before the stop, the case shows nothing";
        EXPECT_LT(fin - continue_a, std::chrono::milliseconds(500))
            << "the read went on for a time-out after the process was continued";
    }
}

TEST(ouverture_port_serie_test, vitesses_usuelles_prises_par_le_noyau) {
    paire_pty pty;
    ASSERT_TRUE(pty.prete());
    struct cas {
        int bauds;
        speed_t constante;
    };
    for (const cas& vitesse : {cas{50, B50}, cas{9600, B9600}, cas{115200, B115200},
                               cas{460800, B460800}, cas{921600, B921600}, cas{4000000, B4000000}}) {
        if (sous_emulateur && vitesse.bauds > 460800) {
            continue;
        }
        const int poignee = serialOpen(pty.esclave(), vitesse.bauds);
        ASSERT_GE(poignee, 0) << vitesse.bauds;
        termios pris{};
        ASSERT_EQ(tcgetattr(poignee, &pris), 0);
        EXPECT_EQ(cfgetospeed(&pris), vitesse.constante) << vitesse.bauds;
        serialClose(poignee);
    }
}

TEST(ouverture_port_serie_test, echecs_avec_le_bon_errno_et_rien_d_ouvert) {
    paire_pty pty;
    dossier_temporaire dossier;
    ASSERT_TRUE(pty.prete());
    dossier.fichier("ordinaire", "pas un terminal");
    const std::string absent = (dossier.chemin() / "ttyAMA0").string();
    const std::string ordinaire = (dossier.chemin() / "ordinaire").string();
    struct cas {
        const char* chemin;
        int bauds;
        int errno_attendu;
    };
    for (const cas& essai : {cas{absent.c_str(), vitesse_module, ENOENT},
                             cas{pty.esclave(), 12345, EINVAL}, cas{pty.esclave(), 0, EINVAL},
                             cas{pty.esclave(), -115200, EINVAL},
                             cas{ordinaire.c_str(), vitesse_module, ENOTTY},
                             cas{nullptr, vitesse_module, EFAULT}}) {
        SCOPED_TRACE(testing::Message() << (essai.chemin ? essai.chemin : "(null)") << " "
                                        << essai.bauds);
        const int avant = descripteurs_ouverts();
        errno = 0;
        EXPECT_LT(serialOpen(essai.chemin, essai.bauds), 0);
        EXPECT_EQ(errno, essai.errno_attendu);
        EXPECT_EQ(descripteurs_ouverts(), avant);
    }
}

// The port must never become the controlling terminal, even of a session leader that has none
// (otherwise a hang-up on the line could send the program SIGHUP).
TEST(ouverture_port_serie_test, ne_devient_pas_le_terminal_de_controle) {
    paire_pty pty;
    ASSERT_TRUE(pty.prete());
    const pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
        setsid();
        const bool ouvert = serialOpen(pty.esclave(), vitesse_module) >= 0;
        const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY);
        _exit(ouvert && terminal < 0 && errno == ENXIO ? 0 : 1);
    }
    int statut = 0;
    ASSERT_EQ(waitpid(enfant, &statut, 0), enfant);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
}

constexpr int discipline_nulle = 27;  // N_NULL of <linux/tty.h>: takes the bytes, gives none

// Opens the slave side as another program would, without this back end.
descripteur ouvrir_comme_un_autre(const char* chemin) {
    return descripteur(open(chemin, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
}

TEST(port_exclusif_test, le_port_est_tenu_en_mode_exclusif_puis_rendu_tel_quel) {
    if (sous_emulateur) {
        GTEST_SKIP() << "the emulator does not pass TIOCGEXCL on";
    }
    paire_pty pty;
    ASSERT_TRUE(pty.prete());
    // A program that had the line open before, without exclusivity, keeps it.
    const descripteur autre = ouvrir_comme_un_autre(pty.esclave());
    ASSERT_TRUE(autre.valide());
    const int poignee = serialOpen(pty.esclave(), vitesse_module);
    ASSERT_GE(poignee, 0) << std::strerror(errno);
    int exclusif = 0;
    ASSERT_EQ(ioctl(poignee, TIOCGEXCL, &exclusif), 0);
    EXPECT_EQ(exclusif, 1);
    // The advisory lock is taken: a second Quento program, or any program that locks the line
    // before it uses it, is refused even as root.
    EXPECT_EQ(flock(autre.valeur(), LOCK_EX | LOCK_NB), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    serialClose(poignee);
    ASSERT_EQ(ioctl(autre.valeur(), TIOCGEXCL, &exclusif), 0);
    EXPECT_EQ(exclusif, 0);
    EXPECT_EQ(flock(autre.valeur(), LOCK_EX | LOCK_NB), 0);
}

TEST(port_exclusif_test, un_second_programme_quento_est_refuse) {
    paire_pty pty;
    ASSERT_TRUE(pty.prete());
    const int premier = serialOpen(pty.esclave(), vitesse_module);
    ASSERT_GE(premier, 0);
    const int avant = descripteurs_ouverts();
    errno = 0;
    EXPECT_EQ(serialOpen(pty.esclave(), vitesse_module), -1);
    EXPECT_EQ(errno, EBUSY);
    EXPECT_EQ(descripteurs_ouverts(), avant);
    // In another process too: the lock and the exclusive mode are the line's.
    const pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
        const bool refuse = serialOpen(pty.esclave(), vitesse_module) == -1 && errno == EBUSY;
        _exit(refuse ? 0 : 1);
    }
    int statut = 0;
    ASSERT_EQ(waitpid(enfant, &statut, 0), enfant);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
    serialClose(premier);
    const int ensuite = serialOpen(pty.esclave(), vitesse_module);
    EXPECT_GE(ensuite, 0);
    serialClose(ensuite);
}

// What another program may have done to the line before the central program starts.
TEST(port_exclusif_test, un_port_qu_un_autre_programme_tient_est_refuse_sans_rien_garder) {
    struct cas {
        const char* nom;
        bool (*tenir)(int fd);    // false: this kernel or emulator cannot do it here
        void (*rendre)(int fd);
    };
    const cas essais[] = {
        {"locked, as a second Quento program or a terminal program locks it",
         [](int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }, [](int) {}},
        // Root's open() goes through exclusive mode: the back end then asks the line, with an
        // ioctl that an emulator may not know.
        {"in exclusive mode (TIOCEXCL)",
         [](int fd) {
             int exclusif = 0;
             return ioctl(fd, TIOCEXCL) == 0 &&
                    (geteuid() != 0 || ioctl(fd, TIOCGEXCL, &exclusif) == 0);
         },
         [](int fd) { ioctl(fd, TIOCNXCL); }},
        {"under another line discipline (N_NULL)",
         [](int fd) {
             int discipline = discipline_nulle;
             return ioctl(fd, TIOCSETD, &discipline) == 0;
         },
         [](int fd) {
             int discipline = N_TTY;
             ioctl(fd, TIOCSETD, &discipline);
         }},
    };
    for (const cas& essai : essais) {
        SCOPED_TRACE(essai.nom);
        paire_pty pty;
        ASSERT_TRUE(pty.prete());
        const descripteur autre = ouvrir_comme_un_autre(pty.esclave());
        ASSERT_TRUE(autre.valide());
        if (!essai.tenir(autre.valeur())) {
            std::cout << "not possible here, skipped: " << essai.nom << std::endl;
            continue;
        }
        const int avant = descripteurs_ouverts();
        errno = 0;
        EXPECT_EQ(serialOpen(pty.esclave(), vitesse_module), -1);
        EXPECT_EQ(errno, EBUSY);
        EXPECT_EQ(descripteurs_ouverts(), avant);
        // Once the other program lets go, the port opens.
        essai.rendre(autre.valeur());
        flock(autre.valeur(), LOCK_UN);
        const int poignee = serialOpen(pty.esclave(), vitesse_module);
        EXPECT_GE(poignee, 0) << std::strerror(errno);
        serialClose(poignee);
    }
}

// TIOCEXCL does not stop root: an ordinary user's program shows it. As root, a child gives up
// its privileges first.
TEST(port_exclusif_test, un_utilisateur_ordinaire_ne_peut_plus_ouvrir_le_port) {
    constexpr uid_t personne = 65534;  // nobody
    paire_pty pty;
    ASSERT_TRUE(pty.prete());
    const bool root = geteuid() == 0;
    if (root && chown(pty.esclave(), personne, personne) != 0) {
        GTEST_SKIP() << "cannot give the pseudo-terminal to an ordinary user here";
    }
    // 0: refused with EBUSY; 1: opened; 2: could not become an ordinary user.
    const auto ouverture_ordinaire = [&] {
        const pid_t enfant = fork();
        if (enfant == 0) {
            if (root && (setgid(personne) != 0 || setuid(personne) != 0)) {
                _exit(2);
            }
            const descripteur fd = ouvrir_comme_un_autre(pty.esclave());
            _exit(fd.valide() ? 1 : errno == EBUSY ? 0 : 3);
        }
        int statut = 0;
        return waitpid(enfant, &statut, 0) == enfant && WIFEXITED(statut) ? WEXITSTATUS(statut)
                                                                          : -1;
    };
    const int sans_quento = ouverture_ordinaire();
    if (sans_quento == 2) {
        GTEST_SKIP() << "cannot become an ordinary user here";
    }
    ASSERT_EQ(sans_quento, 1) << "the line should open while nobody holds it";
    const int poignee = serialOpen(pty.esclave(), vitesse_module);
    ASSERT_GE(poignee, 0);
    EXPECT_EQ(ouverture_ordinaire(), 0);
    serialClose(poignee);
    EXPECT_EQ(ouverture_ordinaire(), 1);
}

TEST(poignees_serie_test, une_poignee_inconnue_ou_fermee_est_refusee) {
    paire_pty pty;
    ASSERT_TRUE(pty.prete());
    const int fermee = serialOpen(pty.esclave(), vitesse_module);
    ASSERT_GE(fermee, 0);
    serialClose(fermee);
    // The descriptor is gone, not just forgotten.
    EXPECT_EQ(fcntl(fermee, F_GETFD), -1);
    for (const int poignee : {-1, fermee, 1 << 20}) {
        SCOPED_TRACE(poignee);
        errno = 0;
        EXPECT_EQ(serialGetchar(poignee), -1);
        EXPECT_EQ(errno, EBADF);
        EXPECT_EQ(serie::ecrire(poignee, "x"), -1);
        EXPECT_EQ(serie::vider(poignee), -1);
        EXPECT_EQ(serie::octets_en_tampon(poignee), -1);
        EXPECT_EQ(serie::fermer(poignee), -1);
        EXPECT_EQ(serie::changer_delai_lecture(poignee, 1), -1);
    }
    // Standard input is an open descriptor, but not a port this back end opened.
    EXPECT_EQ(serialGetchar(STDIN_FILENO), -1);
    EXPECT_EQ(errno, EBADF);
}

// A closed port's number is the next descriptor's: a port opened then gets it, and what is read
// under that handle is the new port's, never the old one's buffer.
TEST(poignees_serie_test, un_numero_repris_apres_une_fermeture_designe_le_nouveau_port) {
    paire_pty premiere;
    paire_pty seconde;  // made before the close, so that nothing else takes the freed number
    ASSERT_TRUE(premiere.prete());
    ASSERT_TRUE(seconde.prete());
    const int ancienne = serialOpen(premiere.esclave(), vitesse_module);
    ASSERT_GE(ancienne, 0);
    ecrire_maitre(premiere.maitre(), "ab");
    ASSERT_EQ(serialGetchar(ancienne), 'a');  // 'b' stays in the first port's buffer
    serialClose(ancienne);
    const int nouvelle = serialOpen(seconde.esclave(), vitesse_module);
    ASSERT_EQ(nouvelle, ancienne);
    EXPECT_EQ(serie::octets_en_tampon(nouvelle), 0);
    ecrire_maitre(seconde.maitre(), "z");
    EXPECT_EQ(serialGetchar(nouvelle), 'z');
    serialClose(nouvelle);
}

TEST_F(port_serie_test, delai_de_lecture_hors_bornes_refuse) {
    for (const int dixiemes : {0, -1, 256}) {
        errno = 0;
        EXPECT_EQ(serie::changer_delai_lecture(poignee_, dixiemes), -1) << dixiemes;
        EXPECT_EQ(errno, EINVAL);
    }
    termios pris{};
    ASSERT_EQ(tcgetattr(poignee_, &pris), 0);
    EXPECT_EQ(pris.c_cc[VTIME], serie::delai_lecture_dixiemes);
}

}  // namespace
