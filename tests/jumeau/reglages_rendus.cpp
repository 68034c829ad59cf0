// How the twin hands a serial device back, seen from the calls it makes on it: a pseudo-terminal
// has no UART queue nor modem lines to look at, so the calls are recorded on their way to the C
// library (the link wraps tcgetattr, tcsetattr and close for this executable only).
#include <fcntl.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "jumeau/extremite.h"
#include "tests/linux/outils.h"

namespace {

struct appel {
    enum quoi { lecture_reglages, reglages, fermeture } genre;
    int fd;
    int quand = 0;      // tcsetattr's optional_actions
    tcflag_t lflag = 0;  // the settings given to tcsetattr
};

std::mutex verrou_journal;
bool journal_ouvert = false;
std::vector<appel> journal;

void noter(const appel& a) {
    const std::lock_guard garde(verrou_journal);
    if (journal_ouvert) {
        journal.push_back(a);
    }
}

// The calls made between its construction and its end.
class enregistrement {
public:
    enregistrement() {
        const std::lock_guard garde(verrou_journal);
        journal.clear();
        journal_ouvert = true;
    }
    ~enregistrement() { arreter(); }
    enregistrement(const enregistrement&) = delete;
    enregistrement& operator=(const enregistrement&) = delete;
    std::vector<appel> arreter() {
        const std::lock_guard garde(verrou_journal);
        journal_ouvert = false;
        return journal;
    }
};

}  // namespace

extern "C" {
int __real_tcgetattr(int fd, termios* reglages);
int __real_tcsetattr(int fd, int quand, const termios* reglages);
int __real_close(int fd);

int __wrap_tcgetattr(int fd, termios* reglages) {
    noter({appel::lecture_reglages, fd});
    return __real_tcgetattr(fd, reglages);
}
int __wrap_tcsetattr(int fd, int quand, const termios* reglages) {
    noter({appel::reglages, fd, quand, reglages->c_lflag});
    return __real_tcsetattr(fd, quand, reglages);
}
int __wrap_close(int fd) {
    noter({appel::fermeture, fd});
    return __real_close(fd);
}
}

namespace {

TEST(reglages_rendus_test, les_reglages_sont_rendus_une_fois_vide_ce_qui_part_sur_la_ligne) {
    paire_pty pty;
    ASSERT_TRUE(pty.prete());
    const descripteur arret(::eventfd(0, EFD_CLOEXEC));
    auto ligne = extremite::ouvrir(pty.esclave());
    ASSERT_NE(ligne, nullptr) << std::strerror(errno);
    ASSERT_EQ(ligne->ecrire("AOK\r\n", arret.valeur()), extremite::issue::faite);

    enregistrement enregistre;
    ligne.reset();
    const std::vector<appel> appels = enregistre.arreter();

    // The settings it found (canonical mode, as a fresh terminal has) go back once the module's
    // last bytes are out: TCSADRAIN, not TCSANOW, which would send them at the old speed.
    const auto rendu = std::find_if(appels.begin(), appels.end(), [](const appel& a) {
        return a.genre == appel::reglages && (a.lflag & ICANON) != 0;
    });
    ASSERT_NE(rendu, appels.end());
    EXPECT_EQ(rendu->quand, TCSADRAIN);
}

TEST(reglages_rendus_test, le_terminal_reste_ouvert_entre_la_lecture_de_ses_reglages_et_son_ouverture) {
    paire_pty pty;
    ASSERT_TRUE(pty.prete());
    enregistrement enregistre;
    const auto ligne = extremite::ouvrir(pty.esclave());
    ASSERT_NE(ligne, nullptr) << std::strerror(errno);
    const std::vector<appel> appels = enregistre.arreter();

    // First the settings read on a descriptor of its own, then the back end's: raw mode set.
    ASSERT_FALSE(appels.empty());
    ASSERT_EQ(appels.front().genre, appel::lecture_reglages);
    const int avant = appels.front().fd;
    const auto brut = std::find_if(appels.begin(), appels.end(), [&](const appel& a) {
        return a.genre == appel::reglages && (a.lflag & ICANON) == 0;
    });
    ASSERT_NE(brut, appels.end());
    // The first descriptor is closed only once the back end's is open and set: the line is never
    // without an open descriptor, so its last close does not drop DTR and RTS in between.
    const auto fermee = std::find_if(appels.begin(), appels.end(), [&](const appel& a) {
        return a.genre == appel::fermeture && a.fd == avant;
    });
    EXPECT_GT(fermee - appels.begin(), brut - appels.begin());
}

}  // namespace
