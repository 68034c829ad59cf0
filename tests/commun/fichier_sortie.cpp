// A file written in place as the run goes (the twin's timeline): made or opened before the run,
// an old file emptied only once the run begins, a file made for a run that never began removed,
// each failure in its words.
#include "commun/fichier_sortie.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "commun/texte_erreur.h"

namespace {

namespace fs = std::filesystem;

class en_place : public testing::Test {
protected:
    void SetUp() override {
        std::string modele = (fs::temp_directory_path() / "quento_fichier_sortie_XXXXXX").string();
        ASSERT_NE(::mkdtemp(modele.data()), nullptr);
        dossier_ = modele;
    }
    void TearDown() override { fs::remove_all(dossier_); }

    std::string chemin(const char* nom) const { return (dossier_ / nom).string(); }
    static std::string contenu(const std::string& chemin) {
        std::ifstream f(chemin);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static void ecrire(const std::string& chemin, const std::string& texte) { std::ofstream(chemin) << texte; }

    fs::path dossier_;
};

TEST_F(en_place, fichier_neuf_suivi_pendant_l_ecriture) {
    const std::string vue = chemin("vue.txt");
    std::string erreur;
    const mode_t masque = ::umask(027);
    auto fichier = fichier_sortie::en_place(vue, erreur);
    ::umask(masque);
    ASSERT_TRUE(fichier) << erreur;
    ASSERT_TRUE(fichier->commencer(erreur)) << erreur;
    std::ostream sortie(fichier->tampon());
    sortie << std::unitbuf << "première ligne\n";
    EXPECT_EQ(contenu(vue), "première ligne\n");  // already there for a reader
    sortie << "seconde\n";
    ASSERT_TRUE(fichier->publier(erreur)) << erreur;
    fichier.reset();
    EXPECT_EQ(contenu(vue), "première ligne\nseconde\n");
    struct stat s {};
    ASSERT_EQ(::stat(vue.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0640u);  // 0666 less the umask, as a redirection makes it
    EXPECT_EQ(std::distance(fs::directory_iterator(dossier_), fs::directory_iterator()), 1);  // nothing aside
}

TEST_F(en_place, fichier_neuf_jamais_commence_retire) {
    const std::string vue = chemin("vue.txt");
    std::string erreur;
    auto fichier = fichier_sortie::en_place(vue, erreur);
    ASSERT_TRUE(fichier) << erreur;
    EXPECT_TRUE(fs::exists(vue));  // made before the run: a file that cannot be made is told first
    fichier.reset();
    EXPECT_FALSE(fs::exists(vue));
}

TEST_F(en_place, ancien_fichier_garde_tant_que_rien_ne_commence) {
    const std::string vue = chemin("vue.txt");
    ecrire(vue, "la vue d'un autre jumeau\n");
    std::string erreur;
    auto fichier = fichier_sortie::en_place(vue, erreur);
    ASSERT_TRUE(fichier) << erreur;
    EXPECT_EQ(contenu(vue), "la vue d'un autre jumeau\n");
    fichier.reset();
    EXPECT_EQ(contenu(vue), "la vue d'un autre jumeau\n");  // neither emptied nor removed
}

TEST_F(en_place, ancien_fichier_vide_au_debut_du_tour) {
    const std::string vue = chemin("vue.txt");
    ecrire(vue, "une vue bien plus longue que la nouvelle\n");
    std::string erreur;
    auto fichier = fichier_sortie::en_place(vue, erreur);
    ASSERT_TRUE(fichier) << erreur;
    ASSERT_TRUE(fichier->commencer(erreur)) << erreur;
    EXPECT_EQ(contenu(vue), "");
    std::ostream(fichier->tampon()) << "neuve\n";
    ASSERT_TRUE(fichier->publier(erreur)) << erreur;
    EXPECT_EQ(contenu(vue), "neuve\n");
}

TEST_F(en_place, echecs_dits) {
    std::string erreur;
    EXPECT_FALSE(fichier_sortie::en_place("/nonexistent/dir/vue", erreur));
    EXPECT_EQ(erreur, "impossible d'écrire /nonexistent/dir/vue : " + texte_erreur(ENOENT));
    EXPECT_FALSE(fichier_sortie::en_place(dossier_.string(), erreur));
    EXPECT_EQ(erreur, "impossible d'écrire " + dossier_.string() + " : " + texte_erreur(EISDIR));

    // A device is written as it is, and a write it refuses is told when the file is given back.
    auto plein = fichier_sortie::en_place("/dev/full", erreur);
    ASSERT_TRUE(plein) << erreur;
    ASSERT_TRUE(plein->commencer(erreur)) << erreur;
    std::ostream(plein->tampon()) << "une ligne\n";
    EXPECT_FALSE(plein->publier(erreur));
    EXPECT_EQ(erreur, "écriture de /dev/full impossible : " + texte_erreur(ENOSPC));
    plein.reset();
    EXPECT_TRUE(fs::exists("/dev/full"));
}

}  // namespace
