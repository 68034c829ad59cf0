// The central's peers file: what it accepts, and the one line it says for each fault.
#include "commun/configuration_centrale.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The tests check the central's peers file at three levels: one address, a whole text, and a file
// on disk. Address cases go to adresse_normalisee, text cases to lire_configuration_centrale along
// with the file name its messages quote, and file cases are written to a fresh temporary directory
// before charger_configuration_centrale reads them. A reading gives either a configuration or an
// error text, so the tests check the configuration before they look inside it. Messages are
// compared whole, so changing one word, space or accent in them fails a case here.
struct cas_adresse {
    const char* nom;
    const char* texte;
    const char* attendue;  // nullptr: refused
};

class adresses : public testing::TestWithParam<cas_adresse> {};

TEST_P(adresses, forme_du_programme) {
    const std::optional<std::string> adresse = adresse_normalisee(GetParam().texte);
    if (GetParam().attendue == nullptr) {
        // The streamed value is evaluated only when the expectation fails, that is when an address
        // is present, so the dereference never meets an empty optional.
        EXPECT_FALSE(adresse) << *adresse;
    } else {
        ASSERT_TRUE(adresse);
        EXPECT_EQ(*adresse, GetParam().attendue);
    }
}

// Accepted forms all come out as twelve capitals without colons: 00:1e:C0:A1:b2:c3 gives
// 001EC0A1B2C3. The lambda turns nom into the test's suffix, so each nom must be unique and made
// of ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    configuration_centrale, adresses,
    testing::Values(cas_adresse{"majuscules", "001EC0A1B2C3", "001EC0A1B2C3"},
                    cas_adresse{"minuscules", "001ec0a1b2c3", "001EC0A1B2C3"},
                    cas_adresse{"deux_points", "00:1e:C0:A1:b2:c3", "001EC0A1B2C3"},
                    cas_adresse{"onze_chiffres", "001EC0A1B2C", nullptr},
                    cas_adresse{"treize_chiffres", "001EC0A1B2C33", nullptr},
                    cas_adresse{"lettre_hors_hexa", "001EC0A1B2CG", nullptr},
                    cas_adresse{"deux_points_mal_places", "001:EC0:A1B:2C3:0:0", nullptr},
                    cas_adresse{"tirets", "00-1E-C0-A1-B2-C3", nullptr},
                    cas_adresse{"vide", "", nullptr}),
    [](const testing::TestParamInfo<cas_adresse>& info) { return std::string(info.param.nom); });

// The fourth line has an indent, no spaces around the equals sign, trailing spaces and a carriage
// return; none of these may reach the name, while the space inside it stays.
TEST(configuration_centrale, pairs_dans_l_ordre_du_fichier_avec_leurs_noms) {
    const lecture_configuration_centrale lue = lire_configuration_centrale(
        "# deux thermomètres\n"
        "\n"
        "pair = 001EC0A1B2C3 salon\n"
        "  pair=00:1e:c0:d4:e5:f6   chambre d'Émile  \r\n"
        "pair = 001EC0000001\n",
        "centrale.conf");
    ASSERT_TRUE(lue.configuration) << lue.erreur;
    // A reference, not a copy: the pointer comparison with trouver below holds only against the
    // vector inside lue.
    const std::vector<pair_configure>& pairs = lue.configuration->pairs;
    ASSERT_EQ(pairs.size(), 3U);
    EXPECT_EQ(pairs[0].adresse, "001EC0A1B2C3");
    EXPECT_EQ(pairs[0].nom, "salon");
    EXPECT_EQ(pairs[1].adresse, "001EC0D4E5F6");
    EXPECT_EQ(pairs[1].nom, "chambre d'Émile");
    EXPECT_EQ(pairs[2].nom, "");
    EXPECT_EQ(pairs[2].ligne, 5U);
    // The search uses the normalised form, although the file wrote this address in lower case with
    // colons.
    EXPECT_EQ(lue.configuration->trouver("001EC0D4E5F6"), &pairs[1]);
    EXPECT_EQ(lue.configuration->trouver("001EC0D4E5F7"), nullptr);
}

TEST(configuration_centrale, sans_pair_la_liste_est_vide) {
    const lecture_configuration_centrale lue =
        lire_configuration_centrale("# aucun pair : la centrale lit le premier qu'elle entend\n", "c");
    ASSERT_TRUE(lue.configuration);
    EXPECT_TRUE(lue.configuration->pairs.empty());
}

struct cas_faute {
    const char* nom;
    // A std::string rather than a C string, because one case holds a zero byte in its text and
    // others are built at run time.
    std::string texte;
    const char* message;
};

class fautes : public testing::TestWithParam<cas_faute> {};

TEST_P(fautes, une_ligne_nommant_fichier_et_ligne) {
    const lecture_configuration_centrale lue = lire_configuration_centrale(GetParam().texte, "/etc/quento/centrale.conf");
    EXPECT_FALSE(lue.configuration);
    EXPECT_EQ(lue.erreur, GetParam().message);
}

// The prefix has eleven digits and i adds the twelfth, so the nine addresses are valid and
// distinct. Counting to 10 would make a thirteen-digit address.
std::string neuf_pairs() {
    std::string texte;
    for (int i = 1; i <= 9; ++i) {
        texte += "pair = 001EC000000" + std::to_string(i) + "\n";
    }
    return texte;
}

// Duplicates are found after normalisation, so the same address with colons and in lower case is
// still refused, at its second line. The octet_nul text passes its length, 21, because a plain
// literal would stop at the zero byte: 19 characters, the zero, the newline.
INSTANTIATE_TEST_SUITE_P(
    configuration_centrale, fautes,
    testing::Values(
        cas_faute{"sans_egal", "# ok\npair 001EC0A1B2C3\n",
                  "/etc/quento/centrale.conf, ligne 2 : « clé = valeur » attendu"},
        cas_faute{"cle_inconnue", "paire = 001EC0A1B2C3\n",
                  "/etc/quento/centrale.conf, ligne 1 : clé inconnue « paire » (seule « pair » est connue)"},
        cas_faute{"adresse_absente", "pair =\n",
                  "/etc/quento/centrale.conf, ligne 1 : « pair » demande une adresse : 001EC0A1B2C3 ou "
                  "00:1E:C0:A1:B2:C3"},
        cas_faute{"pas_une_adresse", "pair = salon\n",
                  "/etc/quento/centrale.conf, ligne 1 : « salon » n'est pas une adresse : 12 chiffres "
                  "hexadécimaux, avec ou sans « : » (001EC0A1B2C3 ou 00:1E:C0:A1:B2:C3)"},
        cas_faute{"adresse_deux_fois", "pair = 001EC0A1B2C3 salon\npair = 00:1e:c0:a1:b2:c3 grenier\n",
                  "/etc/quento/centrale.conf, ligne 2 : l'adresse 001EC0A1B2C3 est déjà celle de la ligne 1"},
        cas_faute{"neuf_pairs", neuf_pairs(), "/etc/quento/centrale.conf, ligne 9 : au plus 8 pairs"},
        cas_faute{"nom_avec_tabulation", "pair = 001EC0A1B2C3 sa\tlon\n",
                  "/etc/quento/centrale.conf, ligne 1 : le nom du pair n'est pas imprimable (UTF-8 sans "
                  "caractère de contrôle)"},
        cas_faute{"nom_latin1", "pair = 001EC0A1B2C3 chambre d'\xC9mile\n",
                  "/etc/quento/centrale.conf, ligne 1 : le nom du pair n'est pas imprimable (UTF-8 sans "
                  "caractère de contrôle)"},
        cas_faute{"nom_coupe", "pair = 001EC0A1B2C3 caf\xC3\n",
                  "/etc/quento/centrale.conf, ligne 1 : le nom du pair n'est pas imprimable (UTF-8 sans "
                  "caractère de contrôle)"},
        cas_faute{"nom_trop_long", "pair = 001EC0A1B2C3 " + std::string(33, 'e') + "\n",
                  "/etc/quento/centrale.conf, ligne 1 : le nom du pair a plus de 32 caractères"},
        cas_faute{"nom_deux_fois", "pair = 001EC0A1B2C3 salon\npair = 001EC0A1B2C4 salon\n",
                  "/etc/quento/centrale.conf, ligne 2 : le nom « salon » est déjà celui de la ligne 1"},
        cas_faute{"octet_nul", std::string("pair = 001EC0A1B2C3\0\n", 21),
                  "/etc/quento/centrale.conf, ligne 1 : ce n'est pas du texte (octet nul)"}),
    [](const testing::TestParamInfo<cas_faute>& info) { return std::string(info.param.nom); });

// The limit counts characters, not bytes: 32 "é" take 64 bytes in UTF-8 and pass, where 33 plain
// letters are refused. The text also has no final newline, so an unterminated last line must be
// read.
TEST(configuration_centrale, trente_deux_caracteres_accentues_sont_un_nom) {
    std::string nom;
    for (int i = 0; i < 32; ++i) {
        nom += "é";
    }
    const lecture_configuration_centrale lue = lire_configuration_centrale("pair = 001EC0A1B2C3 " + nom, "c");
    ASSERT_TRUE(lue.configuration) << lue.erreur;
    EXPECT_EQ(lue.configuration->pairs[0].nom, nom);
}

class fichier_configuration : public testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkdtemp replaces the X's in place.
        char modele[] = "/tmp/quento-configuration-XXXXXX";
        ASSERT_NE(::mkdtemp(modele), nullptr);
        dossier_ = modele;
    }
    void TearDown() override {
        // Removal needs rights on the directory, not on the files, so a file left with mode 0 goes
        // too.
        const std::string commande = "rm -rf '" + dossier_ + "'";
        ASSERT_EQ(std::system(commande.c_str()), 0);
    }
    std::string ecrire(const std::string& nom, const std::string& texte) {
        const std::string chemin = dossier_ + "/" + nom;
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before its path is returned.
        std::ofstream(chemin, std::ios::binary) << texte;
        return chemin;
    }
    std::string dossier_;
};

TEST_F(fichier_configuration, fichier_lu) {
    const std::string chemin = ecrire("centrale.conf", "pair = 001EC0A1B2C3 salon\n");
    const lecture_configuration_centrale lue = charger_configuration_centrale(chemin);
    ASSERT_TRUE(lue.configuration) << lue.erreur;
    EXPECT_EQ(lue.configuration->pairs.at(0).nom, "salon");
}

TEST_F(fichier_configuration, chaque_faute_du_fichier_en_une_ligne) {
    const std::string absent = dossier_ + "/absent.conf";
    EXPECT_EQ(charger_configuration_centrale(absent).erreur, absent + " : fichier ou dossier introuvable");
    EXPECT_EQ(charger_configuration_centrale(dossier_).erreur,
              dossier_ + " : c'est un dossier, pas un fichier de configuration");
    EXPECT_EQ(charger_configuration_centrale("/dev/null").erreur, "/dev/null : ce n'est pas un fichier ordinaire");
    // One byte over the limit, 65537. The text is a single comment line, so only its size can get
    // it refused.
    const std::string gros = ecrire("gros.conf", std::string(64 * 1024 + 1, '#'));
    EXPECT_EQ(charger_configuration_centrale(gros).erreur,
              gros + " : trop grand pour une configuration (64 Kio au plus)");
    const std::string fermee = ecrire("fermee.conf", "pair = 001EC0A1B2C3\n");
    ASSERT_EQ(::chmod(fermee.c_str(), 0), 0);
    if (::geteuid() != 0) {  // root reads it all the same
        EXPECT_EQ(charger_configuration_centrale(fermee).erreur, fermee + " : permission refusée");
    }
}

}  // namespace
