// The twin's serial line: a socket it listens on (appearing once it listens, held by a lock file
// beside it, a stale one replaced, anything else refused, removed at the end), and a
// pseudo-terminal opened raw and given back as it was found. Every wait gives up when the stop
// descriptor is written.
#include "jumeau/extremite.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "commun/descripteur.h"
#include "tests/linux/outils.h"

namespace {

constexpr int garde_fou_ms = 10'000;  // only reached when the code under test is broken

sockaddr_un adresse(const std::string& chemin) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, chemin.c_str(), chemin.size() + 1);
    return a;
}

descripteur client(const std::string& chemin) {
    descripteur s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // A connect() that waits for room in a full backlog gives up (EAGAIN) after this.
    const timeval borne{garde_fou_ms / 1000, 0};
    ::setsockopt(s.valeur(), SOL_SOCKET, SO_SNDTIMEO, &borne, sizeof borne);
    const sockaddr_un a = adresse(chemin);
    if (::connect(s.valeur(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        return descripteur();
    }
    return s;
}

// A socket bound at `chemin`, listening or not.
descripteur prise_liee(const std::string& chemin, bool a_l_ecoute) {
    descripteur s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un a = adresse(chemin);
    if (::bind(s.valeur(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        (a_l_ecoute && ::listen(s.valeur(), 1) != 0)) {
        return descripteur();
    }
    return s;
}

std::string lire_tout(int fd, std::size_t combien) {
    std::string lus;
    while (lus.size() < combien) {
        pollfd surveille{fd, POLLIN, 0};
        char bloc[256];
        if (::poll(&surveille, 1, garde_fou_ms) <= 0) {
            break;
        }
        const ssize_t n = ::read(fd, bloc, std::min(sizeof bloc, combien - lus.size()));
        if (n <= 0) {
            break;
        }
        lus.append(bloc, static_cast<std::size_t>(n));
    }
    return lus;
}

// The names in `dossier`.
std::set<std::string> noms(const std::filesystem::path& dossier) {
    std::set<std::string> trouves;
    for (const auto& entree : std::filesystem::directory_iterator(dossier)) {
        trouves.insert(entree.path().filename().string());
    }
    return trouves;
}

bool est_une_prise(const std::filesystem::path& chemin) {
    struct stat etat {};
    return ::lstat(chemin.c_str(), &etat) == 0 && S_ISSOCK(etat.st_mode);
}

class extremite_test : public testing::Test {
protected:
    dossier_temporaire dossier;
    std::string chemin = (dossier.chemin() / "ligne").string();
    descripteur arret{::eventfd(0, EFD_CLOEXEC)};

    void arreter() {
        const std::uint64_t un = 1;
        ASSERT_EQ(::write(arret.valeur(), &un, sizeof un), static_cast<ssize_t>(sizeof un));
    }
};

TEST_F(extremite_test, une_prise_ecoute_sert_sa_connexion_puis_disparait) {
    {
        const auto ligne = extremite::ouvrir(chemin);
        ASSERT_NE(ligne, nullptr) << std::strerror(errno);
        EXPECT_EQ(ligne->genre(), extremite::nature::prise);
        EXPECT_TRUE(est_une_prise(chemin));
        EXPECT_EQ(noms(dossier.chemin()), (std::set<std::string>{"ligne", "ligne.lock"}))
            << "the socket and its lock, no provisional name left behind";

        const descripteur central = client(chemin);  // listens already: no race with the file
        ASSERT_TRUE(central.valide()) << std::strerror(errno);
        ASSERT_EQ(ligne->attendre_connexion(arret.valeur()), extremite::issue::faite);
        EXPECT_FALSE(client(chemin).valide()) << "a second connection is refused";

        ASSERT_EQ(::write(central.valeur(), "sb,4\r", 5), 5);
        std::string recus;
        while (recus.size() < 5 && ligne->lire(recus, arret.valeur()) == extremite::issue::faite) {
        }
        EXPECT_EQ(recus, "sb,4\r");
        EXPECT_EQ(ligne->ecrire("AOK\r\n", arret.valeur()), extremite::issue::faite);
        EXPECT_EQ(lire_tout(central.valeur(), 5), "AOK\r\n");
    }
    EXPECT_EQ(noms(dossier.chemin()), std::set<std::string>{}) << "the socket and its lock removed";
}

TEST_F(extremite_test, une_prise_abandonnee_est_remplacee) {
    prise_liee(chemin, false);  // its process has gone: the file stays, nobody listens
    ASSERT_TRUE(est_une_prise(chemin));

    const auto ligne = extremite::ouvrir(chemin);
    ASSERT_NE(ligne, nullptr) << std::strerror(errno);
    const descripteur central = client(chemin);
    EXPECT_TRUE(central.valide());
    EXPECT_EQ(ligne->attendre_connexion(arret.valeur()), extremite::issue::faite);
}

struct cas_refus {
    const char* nom;
    const char* relatif;                                      // the path, in the test's directory
    std::function<descripteur(const std::string&)> preparer;  // what is there already
    int erreur;
};

void PrintTo(const cas_refus& c, std::ostream* os) { *os << c.nom; }

class refus_test : public extremite_test, public testing::WithParamInterface<cas_refus> {};

TEST_P(refus_test, ce_qui_n_est_pas_une_prise_abandonnee_reste_en_place) {
    const std::string cible = (dossier.chemin() / GetParam().relatif).string();
    const descripteur garde = GetParam().preparer(cible);
    const auto avant = std::filesystem::symlink_status(cible).type();
    const auto verrou_avant = std::filesystem::symlink_status(cible + ".lock").type();

    errno = 0;
    EXPECT_EQ(extremite::ouvrir(cible), nullptr);
    EXPECT_EQ(errno, GetParam().erreur) << std::strerror(errno);
    EXPECT_EQ(std::filesystem::symlink_status(cible).type(), avant);
    EXPECT_EQ(std::filesystem::symlink_status(cible + ".lock").type(), verrou_avant);
    if (std::filesystem::exists(cible + ".cible")) {
        std::ifstream fichier(cible + ".cible");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fichier), {}), "notes");
    }
    if (std::filesystem::is_regular_file(cible)) {
        std::ifstream fichier(cible);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fichier), {}), "notes");
    }
}

descripteur rien(const std::string&) { return descripteur(); }

INSTANTIATE_TEST_SUITE_P(
    chemins, refus_test,
    testing::Values(
        cas_refus{"fichier_ordinaire", "ligne",
                  [](const std::string& c) {
                      std::ofstream(c) << "notes";
                      return descripteur();
                  },
                  EEXIST},
        cas_refus{"dossier", "ligne",
                  [](const std::string& c) {
                      std::filesystem::create_directory(c);
                      return descripteur();
                  },
                  EEXIST},
        cas_refus{"prise_d_un_autre_jumeau", "ligne",
                  [](const std::string& c) {
                      // Another twin: its lock beside the socket it listens on.
                      descripteur verrou(::open((c + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644));
                      if (::flock(verrou.valeur(), LOCK_EX) != 0 || !prise_liee(c, true).valide()) {
                          return descripteur();
                      }
                      return verrou;
                  },
                  EADDRINUSE},
        cas_refus{"verrou_tenu_avant_que_la_prise_paraisse", "ligne",
                  [](const std::string& c) {
                      // A twin that has its lock and has not published its socket yet.
                      descripteur verrou(::open((c + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644));
                      return ::flock(verrou.valeur(), LOCK_EX) == 0 ? std::move(verrou) : descripteur();
                  },
                  EADDRINUSE},
        cas_refus{"dossier_absent", "absent/ligne", rien, ENOENT},
        // What is at the lock's path and is no lock file stays as it is, and what a link there
        // points to is not opened.
        cas_refus{"verrou_qui_est_un_dossier", "ligne",
                  [](const std::string& c) {
                      std::filesystem::create_directory(c + ".lock");
                      return descripteur();
                  },
                  EEXIST},
        cas_refus{"verrou_qui_est_un_lien", "ligne",
                  [](const std::string& c) {
                      std::ofstream(c + ".cible") << "notes";
                      std::filesystem::create_symlink(c + ".cible", c + ".lock");
                      return descripteur();
                  },
                  EEXIST},
        cas_refus{"verrou_qui_est_un_tube", "ligne",
                  [](const std::string& c) {
                      ::mkfifo((c + ".lock").c_str(), 0644);
                      return descripteur();
                  },
                  EEXIST}),
    [](const auto& info) { return std::string(info.param.nom); });

// A second twin on the same path once asked the first by connecting to it: the first took that
// probe for its one client, read its end and ended. The lock says it without a connection.
TEST_F(extremite_test, un_second_jumeau_est_refuse_sans_que_le_premier_voie_une_connexion) {
    const auto premier = extremite::ouvrir(chemin);
    ASSERT_NE(premier, nullptr) << std::strerror(errno);
    errno = 0;
    EXPECT_EQ(extremite::ouvrir(chemin), nullptr);
    EXPECT_EQ(errno, EADDRINUSE) << std::strerror(errno);
    EXPECT_TRUE(est_une_prise(chemin));

    // The first one's connection is the central's, not a probe that has already gone.
    const descripteur central = client(chemin);
    ASSERT_TRUE(central.valide()) << std::strerror(errno);
    ASSERT_EQ(premier->attendre_connexion(arret.valeur()), extremite::issue::faite);
    ASSERT_EQ(::send(central.valeur(), "sb,4\r", 5, MSG_NOSIGNAL), 5) << std::strerror(errno);
    std::string recus;
    while (recus.size() < 5 && premier->lire(recus, arret.valeur()) == extremite::issue::faite) {
    }
    EXPECT_EQ(recus, "sb,4\r");
}

// A listener that holds no lock is not a twin's: its process is taken as gone, as a display
// server takes a socket whose lock it obtains.
TEST_F(extremite_test, une_prise_sans_verrou_et_le_verrou_d_un_jumeau_tue_sont_repris) {
    const descripteur ancienne = prise_liee(chemin, true);
    ASSERT_TRUE(ancienne.valide());
    std::ofstream(chemin + ".lock") << "";  // a killed twin's lock file, nobody holding it

    const auto ligne = extremite::ouvrir(chemin);
    ASSERT_NE(ligne, nullptr) << std::strerror(errno);
    const descripteur central = client(chemin);
    ASSERT_TRUE(central.valide());
    EXPECT_EQ(ligne->attendre_connexion(arret.valeur()), extremite::issue::faite);
}

// Two twins started together on one path: exactly one gets it, the other is told it is in use,
// and a client reaches the one that got it. Checking and publishing in two steps once let both
// "get" it (about once in 40 starts), one listening where nobody could reach it. Each twin is a
// process of its own, as users start them, released at the same moment.
TEST_F(extremite_test, de_deux_jumeaux_lances_ensemble_un_seul_a_la_prise) {
    constexpr int essais = 100;
    int doubles = 0;
    for (int essai = 0; essai < essais; ++essai) {
        const std::string cible = (dossier.chemin() / ("l" + std::to_string(essai))).string();
        int depart[2];
        int fin[2];
        ASSERT_EQ(::pipe2(depart, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(fin, O_CLOEXEC), 0);
        descripteur resultats[2];
        pid_t enfants[2];
        for (int i = 0; i < 2; ++i) {
            int resultat[2];
            ASSERT_EQ(::pipe2(resultat, O_CLOEXEC), 0);
            enfants[i] = ::fork();
            if (enfants[i] == 0) {
                ::close(depart[1]);  // only the parent's copies keep them open
                ::close(fin[1]);
                char go = 0;
                [[maybe_unused]] const ssize_t lu = ::read(depart[0], &go, 1);
                const auto ligne = extremite::ouvrir(cible);
                const int dit = ligne != nullptr ? 0 : errno;
                [[maybe_unused]] const ssize_t ecrit = ::write(resultat[1], &dit, sizeof dit);
                [[maybe_unused]] const ssize_t attendu = ::read(fin[0], &go, 1);  // until the parent has looked
                _exit(0);
            }
            ::close(resultat[1]);
            resultats[i] = descripteur(resultat[0]);
        }
        ::close(depart[0]);
        ::close(fin[0]);
        ::close(depart[1]);  // both released at once: their read() sees the end of the pipe
        int erreurs[2] = {-1, -1};
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(::read(resultats[i].valeur(), &erreurs[i], sizeof erreurs[i]),
                      static_cast<ssize_t>(sizeof erreurs[i]));
        }
        const int ouvertes = (erreurs[0] == 0) + (erreurs[1] == 0);
        doubles += ouvertes == 2;
        EXPECT_GE(ouvertes, 1) << "essai " << essai << ": " << std::strerror(erreurs[0]) << ", "
                               << std::strerror(erreurs[1]);
        if (ouvertes == 1) {
            EXPECT_EQ(erreurs[erreurs[0] == 0 ? 1 : 0], EADDRINUSE);
            EXPECT_TRUE(client(cible).valide()) << "essai " << essai << ": " << std::strerror(errno);
        }
        ::close(fin[1]);
        for (const pid_t enfant : enfants) {
            ::waitpid(enfant, nullptr, 0);
        }
    }
    EXPECT_EQ(doubles, 0) << "both twins had the path, in " << doubles << " of " << essais << " starts";
}

// errno of `essai`, made as an ordinary user: as root, by a child that has become nobody.
int en_utilisateur(const std::function<int()>& essai) {
    constexpr uid_t personne = 65534;
    if (::geteuid() != 0) {
        return essai();
    }
    const pid_t enfant = ::fork();
    if (enfant == 0) {
        _exit(::setresgid(personne, personne, personne) == 0 && ::setresuid(personne, personne, personne) == 0
                  ? essai()
                  : 255);
    }
    int brut = 0;
    return ::waitpid(enfant, &brut, 0) == enfant && WIFEXITED(brut) ? WEXITSTATUS(brut) : 254;
}

int erreur_d_ouverture(const std::filesystem::path& chemin) {
    errno = 0;
    return extremite::ouvrir(chemin) == nullptr ? errno : 0;
}

// A directory the user may not write in: the lock cannot be made, and nothing is.
TEST_F(extremite_test, un_dossier_ou_le_verrou_ne_peut_etre_cree_est_refuse) {
    const auto ferme = dossier.chemin() / "ferme";
    std::filesystem::create_directory(ferme);
    std::filesystem::permissions(dossier.chemin(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    std::filesystem::permissions(ferme, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                            std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    const int erreur = en_utilisateur([&] { return erreur_d_ouverture(ferme / "ligne"); });
    EXPECT_EQ(erreur, EACCES) << std::strerror(erreur);
    EXPECT_TRUE(std::filesystem::is_empty(ferme));
    std::filesystem::permissions(ferme, std::filesystem::perms::owner_all);
}

// In a shared directory such as /tmp (sticky), another user's socket at the path cannot be
// removed: the path is refused, and the lock file made for it goes again.
TEST_F(extremite_test, la_prise_d_un_autre_utilisateur_dans_un_dossier_partage_reste_la) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "another user's socket takes root to make";
    }
    const auto partage = dossier.chemin() / "partage";
    std::filesystem::create_directory(partage);
    std::filesystem::permissions(dossier.chemin(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    std::filesystem::permissions(partage, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    const std::string autre = (partage / "ligne").string();
    prise_liee(autre, false);  // root's, left behind
    ASSERT_TRUE(est_une_prise(autre));

    const int erreur = en_utilisateur([&] { return erreur_d_ouverture(autre); });
    EXPECT_EQ(erreur, EPERM) << std::strerror(erreur);
    EXPECT_TRUE(est_une_prise(autre));
    EXPECT_EQ(noms(partage), std::set<std::string>{"ligne"});
}

TEST_F(extremite_test, un_chemin_trop_long_pour_une_prise_est_refuse) {
    errno = 0;
    EXPECT_EQ(extremite::ouvrir(dossier.chemin() / std::string(120, 'x')), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST_F(extremite_test, un_fichier_mis_a_la_place_de_la_prise_n_est_pas_supprime) {
    {
        const auto ligne = extremite::ouvrir(chemin);
        ASSERT_NE(ligne, nullptr);
        std::filesystem::remove(chemin);
        std::ofstream(chemin) << "notes";
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(chemin));
}

TEST_F(extremite_test, l_arret_interrompt_l_attente_de_connexion_et_de_lecture) {
    const auto connectee = extremite::ouvrir(chemin);
    ASSERT_NE(connectee, nullptr);
    const descripteur central = client(chemin);
    ASSERT_EQ(connectee->attendre_connexion(arret.valeur()), extremite::issue::faite);
    const auto seule = extremite::ouvrir(chemin + "2");
    ASSERT_NE(seule, nullptr);

    arreter();
    std::string recus;
    EXPECT_EQ(connectee->lire(recus, arret.valeur()), extremite::issue::arretee);
    EXPECT_EQ(recus, "");
    EXPECT_EQ(seule->attendre_connexion(arret.valeur()), extremite::issue::arretee);
}

TEST_F(extremite_test, la_connexion_fermee_de_l_autre_cote_se_voit) {
    const auto ligne = extremite::ouvrir(chemin);
    ASSERT_NE(ligne, nullptr);
    {
        const descripteur central = client(chemin);
        ASSERT_EQ(ligne->attendre_connexion(arret.valeur()), extremite::issue::faite);
    }
    std::string recus;
    EXPECT_EQ(ligne->lire(recus, arret.valeur()), extremite::issue::fermee);
    EXPECT_EQ(ligne->ecrire("CMD\r\n", arret.valeur()), extremite::issue::fermee);
}

// --- A serial device: a pseudo-terminal's slave side, the test holding the master ---

TEST_F(extremite_test, un_terminal_est_ouvert_brut_puis_rendu_comme_il_etait) {
    paire_pty pty;
    ASSERT_TRUE(pty.prete());
    const descripteur temoin(::open(pty.esclave(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(temoin.valide());
    termios avant{};
    ASSERT_EQ(::tcgetattr(temoin.valeur(), &avant), 0);
    ASSERT_NE(avant.c_lflag & ICANON, 0u) << "a fresh terminal is in canonical mode";

    {
        const auto ligne = extremite::ouvrir(pty.esclave());
        ASSERT_NE(ligne, nullptr) << std::strerror(errno);
        EXPECT_EQ(ligne->genre(), extremite::nature::peripherique_serie);
        ASSERT_EQ(ligne->attendre_connexion(arret.valeur()), extremite::issue::faite);

        termios pendant{};
        ASSERT_EQ(::tcgetattr(temoin.valeur(), &pendant), 0);
        EXPECT_EQ(pendant.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(pendant.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        if (!sous_emulateur) {
            EXPECT_EQ(cfgetospeed(&pendant), static_cast<speed_t>(B115200));
        }

        // A carriage return and a zero byte come through untouched, both ways.
        const std::string commande("E,0,\0\r", 6);
        ASSERT_EQ(::write(pty.maitre(), commande.data(), commande.size()), 6);
        std::string recus;
        while (recus.size() < 6 && ligne->lire(recus, arret.valeur()) == extremite::issue::faite) {
        }
        EXPECT_EQ(recus, commande);
        EXPECT_EQ(ligne->ecrire("AOK\r\n", arret.valeur()), extremite::issue::faite);
        EXPECT_EQ(lire_tout(pty.maitre(), 5), "AOK\r\n");
    }

    termios apres{};
    ASSERT_EQ(::tcgetattr(temoin.valeur(), &apres), 0);
    int exclusive = -1;
    if (!sous_emulateur) {
        ASSERT_EQ(::ioctl(temoin.valeur(), TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 0) << "held exclusively while open, given back open to all";
    }
    EXPECT_EQ(apres.c_lflag, avant.c_lflag);
    EXPECT_EQ(apres.c_iflag, avant.c_iflag);
    EXPECT_EQ(apres.c_oflag, avant.c_oflag);
    EXPECT_EQ(apres.c_cflag, avant.c_cflag);
}

TEST_F(extremite_test, un_terminal_raccroche_ne_fait_pas_tourner_la_lecture) {
    auto pty = std::make_unique<paire_pty>();
    ASSERT_TRUE(pty->prete());
    const std::string esclave = pty->esclave();
    const auto ligne = extremite::ouvrir(esclave);
    ASSERT_NE(ligne, nullptr) << std::strerror(errno);
    pty.reset();  // the master side closes: the slave hangs up

    std::string recus;
    EXPECT_EQ(ligne->lire(recus, arret.valeur()), extremite::issue::fermee);
}

TEST_F(extremite_test, un_peripherique_qui_n_est_pas_un_terminal_est_refuse) {
    errno = 0;
    EXPECT_EQ(extremite::ouvrir("/dev/null"), nullptr);
    EXPECT_EQ(errno, ENOTTY);
}

}  // namespace
