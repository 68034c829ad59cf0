// The cursor file: written whole, read back, absent at first, and an unwritable directory told.
#include "publication/curseur.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class dossier_etat : public testing::Test {
protected:
    void SetUp() override {
        dossier_ = fs::temp_directory_path() /
                   ("quento_curseur_" + std::to_string(::getpid()) + "_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dossier_);
        fs::create_directories(dossier_);
    }
    void TearDown() override { fs::remove_all(dossier_); }
    fs::path dossier_;
};

TEST_F(dossier_etat, absent_puis_ecrit_puis_remplace) {
    std::string erreur;
    EXPECT_FALSE(lire_curseur(dossier_, erreur));
    EXPECT_EQ(erreur, "");
    ASSERT_TRUE(ecrire_curseur(dossier_, "s=a;i=1", erreur)) << erreur;
    ASSERT_TRUE(ecrire_curseur(dossier_, "s=a;i=2", erreur)) << erreur;
    EXPECT_EQ(lire_curseur(dossier_, erreur), "s=a;i=2");
    // Replaced whole: nothing of the new file left beside it.
    EXPECT_FALSE(fs::exists(dossier_ / "curseur.nouveau"));
    std::ifstream fichier(dossier_ / "curseur");
    std::string contenu((std::istreambuf_iterator<char>(fichier)), {});
    EXPECT_EQ(contenu, "s=a;i=2\n");
}

TEST_F(dossier_etat, autre_fichier_du_dossier) {
    std::string erreur;
    EXPECT_FALSE(lire_fichier_etat(dossier_, "etats", erreur));
    EXPECT_EQ(erreur, "");
    ASSERT_TRUE(ecrire_fichier_etat(dossier_, "etats", "1\t{}\ta/etat\n", erreur)) << erreur;
    // Read back as written, its line ends kept; the cursor beside it untouched.
    EXPECT_EQ(lire_fichier_etat(dossier_, "etats", erreur), "1\t{}\ta/etat\n");
    EXPECT_FALSE(lire_curseur(dossier_, erreur));
    EXPECT_FALSE(fs::exists(dossier_ / "etats.nouveau"));
}

TEST_F(dossier_etat, dossier_absent) {
    std::string erreur;
    const std::string absent = (dossier_ / "absent").string();
    EXPECT_FALSE(ecrire_curseur(absent, "s=a", erreur));
    EXPECT_EQ(erreur, absent + "/curseur.nouveau : No such file or directory");
}

TEST_F(dossier_etat, curseur_illisible) {
    fs::create_directory(dossier_ / "curseur");  // a directory where the file should be
    std::string erreur;
    EXPECT_FALSE(lire_curseur(dossier_, erreur));
    EXPECT_EQ(erreur, (dossier_ / "curseur").string() + " : Is a directory");
}

}  // namespace
