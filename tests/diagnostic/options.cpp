// quento-diagnostic's command line, the executable's exit statuses, and the kernel's own
// answers to the probes on this machine (which has no Pi devices).
#include "diagnostic/options.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "diagnostic/diagnostic.h"
#include "diagnostic/sondes.h"
#include "tests/linux/outils.h"

namespace {

TEST(options_diagnostic_test, aide_version_et_refus) {
    struct cas {
        std::vector<std::string> arguments;
        bool valide;
        bool aide;
        bool version;
        std::string erreur;
    };
    const std::vector<cas> essais{
        {{}, true, false, false, ""},
        {{"--aide"}, true, true, false, ""},
        {{"--help"}, true, true, false, ""},
        {{"--version"}, true, false, true, ""},
        {{"--verbose"}, false, false, false,
         "quento-diagnostic : option non reconnue « --verbose »\nEssayez « quento-diagnostic --aide ».\n"},
        {{"--aide", "-h"}, false, false, false,
         "quento-diagnostic : option non reconnue « -h »\nEssayez « quento-diagnostic --aide ».\n"},
        {{"centrale"}, false, false, false,
         "quento-diagnostic : argument en trop « centrale »\nEssayez « quento-diagnostic --aide ».\n"},
    };
    for (const cas& essai : essais) {
        const lecture_options lues = lire_options(essai.arguments);
        EXPECT_EQ(lues.valide, essai.valide);
        EXPECT_EQ(lues.aide, essai.aide);
        EXPECT_EQ(lues.version, essai.version);
        EXPECT_EQ(lues.erreur, essai.erreur);
    }
}

struct sortie_programme {
    std::string standard;
    std::string erreurs;
    int statut = -1;
};

std::string contenu(const std::filesystem::path& chemin) {
    std::ifstream fichier(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>());
}

// The program through the shell, its output in files: under a cross build, in the emulator.
sortie_programme lancer(const std::string& arguments) {
    const dossier_temporaire dossier;
    const auto standard = dossier.chemin() / "sortie";
    const auto erreurs = dossier.chemin() / "erreurs";
    const std::string commande = std::string(QUENTO_EMULATEUR) + " '" + QUENTO_DIAGNOSTIC + "' " + arguments +
                                 " </dev/null >'" + standard.string() + "' 2>'" + erreurs.string() + "'";
    const int statut = std::system(commande.c_str());
    return {contenu(standard), contenu(erreurs), WIFEXITED(statut) ? WEXITSTATUS(statut) : -1};
}

TEST(programme_diagnostic_test, statuts_de_la_ligne_de_commande) {
    for (const char* aide : {"--aide", "--help"}) {
        const sortie_programme resultat = lancer(aide);
        EXPECT_EQ(resultat.standard, texte_aide());
        EXPECT_EQ(resultat.erreurs, "");
        EXPECT_EQ(resultat.statut, statut_diagnostic::tout_va_bien);
    }
    // Nothing of the board is looked at: the version even on a machine with no Pi device.
    const sortie_programme version = lancer("--version");
    EXPECT_EQ(version.standard, std::string("quento-diagnostic ") + QUENTO_VERSION + "\n");
    EXPECT_EQ(version.erreurs, "");
    EXPECT_EQ(version.statut, statut_diagnostic::tout_va_bien);
    const sortie_programme refus = lancer("--reparer");
    EXPECT_EQ(refus.standard, "");
    EXPECT_EQ(refus.erreurs,
              "quento-diagnostic : option non reconnue « --reparer »\nEssayez « quento-diagnostic --aide ».\n");
    EXPECT_EQ(refus.statut, statut_diagnostic::usage);
}

TEST(programme_diagnostic_test, sur_une_machine_sans_uart_le_dit_et_sort_en_echec) {
    if (std::filesystem::exists("/dev/ttyAMA0")) {
        GTEST_SKIP() << "this machine has a PL011 UART";
    }
    const sortie_programme resultat = lancer("");
    EXPECT_TRUE(resultat.standard.starts_with(
        "ÉCHEC   /dev/ttyAMA0 : absent (UART non activé : enable_uart=1 dans config.txt)\n"))
        << resultat.standard;
    EXPECT_NE(resultat.standard.find("\nBilan : "), std::string::npos) << resultat.standard;
    EXPECT_EQ(resultat.erreurs, "");
    EXPECT_EQ(resultat.statut, statut_diagnostic::echec);
}

// The real probes refuse what is not a bus or a chip, and change nothing doing so.
TEST(sondes_noyau_test, refusent_ce_qui_n_est_ni_bus_ni_puce) {
    const dossier_temporaire dossier;
    const auto chemin = dossier.chemin() / "fichier";
    std::ofstream(chemin) << "rien";
    const descripteur fd(::open(chemin.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(fd.valide());
    const sondes_noyau noyau;
    EXPECT_NE(noyau.choisir_adresse(fd.valeur(), 0x68), 0);
    EXPECT_FALSE(noyau.recevoir_octet(fd.valeur()).valeur);
    EXPECT_FALSE(noyau.lire_ligne(fd.valeur(), 17).valeur);
    EXPECT_FALSE(noyau.lecteur_puce()(fd.valeur()));
    EXPECT_EQ(contenu(chemin), "rien");

    EXPECT_EQ(noyau.acces_lecture_ecriture(chemin), 0);
    EXPECT_EQ(noyau.acces_lecture_ecriture(dossier.chemin() / "absent"), ENOENT);
    const identite moi = noyau.appelant();
    EXPECT_EQ(moi.uid, geteuid());
    ASSERT_FALSE(moi.groupes.empty());
    EXPECT_EQ(moi.groupes.front(), getegid());
}

// Under a setgid or setuid program the real and the effective ids differ; open() goes by the
// effective ones, and so must the check. A device node's stand-in, root's, of a group of its own
// at mode 0660, tried in a child that takes each case's ids.
TEST(sondes_noyau_test, jugent_l_acces_avec_les_identifiants_effectifs_comme_open) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "taking other user and group ids needs root";
    }
    constexpr gid_t groupe_du_port = 4242;
    constexpr uid_t utilisateur = 1000;
    struct cas {
        const char* nom;
        uid_t uid_reel, uid_effectif;
        gid_t gid_reel, gid_effectif;
        int attendue;  // errno of the check and of open(), 0 when both let in
    };
    const std::vector<cas> essais{
        {"setgid to the device's group", utilisateur, utilisateur, utilisateur, groupe_du_port, 0},
        {"the device's group real only", utilisateur, utilisateur, groupe_du_port, utilisateur, EACCES},
        {"setuid root", utilisateur, 0, utilisateur, utilisateur, 0},
        {"root real only", 0, utilisateur, utilisateur, utilisateur, EACCES},
    };
    const dossier_temporaire dossier;
    ASSERT_EQ(::chmod(dossier.chemin().c_str(), 0755), 0);  // the other user goes through
    const auto chemin = dossier.chemin() / "port";
    dossier.fichier("port");
    ASSERT_EQ(::chown(chemin.c_str(), 0, groupe_du_port), 0);
    ASSERT_EQ(::chmod(chemin.c_str(), 0660), 0);
    for (const cas& essai : essais) {
        SCOPED_TRACE(essai.nom);
        int tube[2];
        ASSERT_EQ(::pipe(tube), 0);
        const pid_t enfant = ::fork();
        ASSERT_GE(enfant, 0);
        if (enfant == 0) {
            ::close(tube[0]);
            int vus[4] = {-1, -1, -1, -1};  // the check, open(), the identity's uid and gid
            if (::setgroups(0, nullptr) == 0 &&
                ::setresgid(essai.gid_reel, essai.gid_effectif, essai.gid_effectif) == 0 &&
                ::setresuid(essai.uid_reel, essai.uid_effectif, essai.uid_effectif) == 0) {
                const sondes_noyau noyau;
                vus[0] = noyau.acces_lecture_ecriture(chemin);
                const descripteur fd(::open(chemin.c_str(), O_RDWR | O_CLOEXEC));
                vus[1] = fd.valide() ? 0 : errno;
                const identite qui = noyau.appelant();
                vus[2] = static_cast<int>(qui.uid);
                vus[3] = qui.groupes.empty() ? -1 : static_cast<int>(qui.groupes.front());
            }
            const bool ecrit = ::write(tube[1], vus, sizeof vus) == static_cast<ssize_t>(sizeof vus);
            ::_exit(ecrit ? 0 : 1);
        }
        ::close(tube[1]);
        int vus[4] = {-2, -2, -2, -2};
        const bool lus = ::read(tube[0], vus, sizeof vus) == static_cast<ssize_t>(sizeof vus);
        ::close(tube[0]);
        int statut = 0;
        ::waitpid(enfant, &statut, 0);
        ASSERT_TRUE(lus);
        EXPECT_EQ(vus[1], essai.attendue) << "open() itself";
        EXPECT_EQ(vus[0], essai.attendue) << "the check";
        EXPECT_EQ(vus[2], static_cast<int>(essai.uid_effectif));
        EXPECT_EQ(vus[3], static_cast<int>(essai.gid_effectif));
    }
}

// The exclusive mode of a port that another process holds, read through a copy of its descriptor;
// the port's own node is not opened again.
TEST(sondes_noyau_test, disent_le_mode_exclusif_du_port_d_un_autre_processus) {
    if (sous_emulateur) {
        GTEST_SKIP() << "the emulator does not pass pidfd_getfd and TIOCGEXCL on";
    }
    const sondes_noyau noyau;
    for (const bool exclusif : {false, true}) {
        SCOPED_TRACE(exclusif ? "in exclusive mode" : "not in exclusive mode");
        paire_pty pty;
        ASSERT_TRUE(pty.prete());
        int pret[2];
        ASSERT_EQ(::pipe(pret), 0);
        const pid_t detenteur = ::fork();
        ASSERT_GE(detenteur, 0);
        if (detenteur == 0) {
            const int fd = ::open(pty.esclave(), O_RDWR | O_NOCTTY);
            const bool mis = fd >= 0 && (!exclusif || ::ioctl(fd, TIOCEXCL) == 0);
            const int numero = mis ? fd : -1;
            (void)!::write(pret[1], &numero, sizeof numero);
            ::pause();  // holds the port until killed
            ::_exit(0);
        }
        ::close(pret[1]);
        int numero = -1;
        const bool lu = ::read(pret[0], &numero, sizeof numero) == static_cast<ssize_t>(sizeof numero);
        ::close(pret[0]);
        const reponse<bool> vu = noyau.mode_exclusif(detenteur, numero);
        const reponse<bool> sans_descripteur = noyau.mode_exclusif(detenteur, 1000);
        ::kill(detenteur, SIGKILL);
        ::waitpid(detenteur, nullptr, 0);
        ASSERT_TRUE(lu);
        ASSERT_GE(numero, 0);
        ASSERT_TRUE(vu.valeur) << std::strerror(vu.erreur);
        EXPECT_EQ(*vu.valeur, exclusif);
        EXPECT_FALSE(sans_descripteur.valeur);
        EXPECT_EQ(sans_descripteur.erreur, EBADF);
    }
    // A descriptor that is no terminal, and a process that is gone.
    const reponse<bool> entree = noyau.mode_exclusif(::getpid(), STDIN_FILENO);
    if (::isatty(STDIN_FILENO) == 0) {
        EXPECT_FALSE(entree.valeur);
        EXPECT_EQ(entree.erreur, ENOTTY);
    }
    const pid_t fini = ::fork();
    ASSERT_GE(fini, 0);
    if (fini == 0) {
        ::_exit(0);
    }
    ::waitpid(fini, nullptr, 0);
    const reponse<bool> parti = noyau.mode_exclusif(fini, 0);
    EXPECT_FALSE(parti.valeur);
    EXPECT_EQ(parti.erreur, ESRCH);
}

}  // namespace
