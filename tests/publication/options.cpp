// The command line: every option, joined or apart from its value, and each mistake with its
// exact message.
#include "publication/options.h"

#include <gtest/gtest.h>

namespace {

lecture_options lire(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "quento-publication");
    return lire_options(arguments);
}

TEST(options, toutes) {
    const lecture_options lue = lire({"--config", "/c", "--repertoire=/j", "--etat", "/e", "--une-fois"});
    ASSERT_EQ(lue.erreur, "");
    EXPECT_EQ(lue.options.configuration, "/c");
    EXPECT_EQ(lue.options.source.type, source_journal::genre::repertoire);
    EXPECT_EQ(lue.options.source.chemin, "/j");
    EXPECT_EQ(lue.options.etat, "/e");
    EXPECT_TRUE(lue.options.une_fois);
}

TEST(options, fichier_et_par_defaut) {
    EXPECT_EQ(lire({"--fichier", "/f.journal"}).options.source.type, source_journal::genre::fichier);
    const lecture_options rien = lire({});
    EXPECT_EQ(rien.options.source.type, source_journal::genre::espace_de_noms);
    EXPECT_FALSE(rien.options.une_fois);
    EXPECT_TRUE(lire({"--help"}).options.aide);
    EXPECT_TRUE(lire({"--aide"}).options.aide);
}

struct cas {
    const char* nom;
    std::vector<std::string> arguments;
    const char* erreur;
};

const cas fautes[] = {
    {"inconnue", {"--vite"}, "option inconnue « --vite »"},
    {"sans_valeur", {"--config"}, "l'option « --config » demande une valeur"},
    {"valeur_vide", {"--etat="}, "l'option « --etat » demande une valeur"},
    {"une_fois_valeur", {"--une-fois=oui"}, "l'option « --une-fois » ne prend pas de valeur"},
    {"deux_sources", {"--fichier", "/f", "--repertoire", "/d"}, "« --fichier » et « --repertoire » : l'un ou l'autre"},
};

class options_fausses : public testing::TestWithParam<cas> {};

TEST_P(options_fausses, message) {
    EXPECT_EQ(lire(GetParam().arguments).erreur,
              "quento-publication : " + std::string(GetParam().erreur) + "\nEssayez « quento-publication --aide ».");
}

INSTANTIATE_TEST_SUITE_P(cas, options_fausses, testing::ValuesIn(fautes),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(arguments, journalctl_apres_le_curseur) {
    source_journal source;
    std::vector<std::string> arguments = arguments_publication(source, "s=1;i=2", true);
    const std::vector<std::string> fin(arguments.end() - 2, arguments.end());
    EXPECT_EQ(fin, (std::vector<std::string>{"--after-cursor=s=1;i=2", "--follow"}));
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "--namespace=quento"), arguments.end());
    // From the start, following: every entry, not the last ten.
    arguments = arguments_publication(source, "", true);
    EXPECT_EQ(arguments.back(), "--lines=all");
    arguments = arguments_publication(source, "", false);
    EXPECT_EQ(std::find_if(arguments.begin(), arguments.end(),
                           [](const std::string& a) { return a.starts_with("--after-cursor") || a == "--follow"; }),
              arguments.end());
}

// journalctl follows a file through its folder: a bare name is given one, other paths stay as typed.
TEST(arguments, fichier_suivi_dans_son_dossier) {
    const struct {
        const char* chemin;
        const char* argument;
    } cas[] = {
        {"releves.journal", "--file=./releves.journal"},
        {"copie/releves.journal", "--file=copie/releves.journal"},
        {"/var/log/r.journal", "--file=/var/log/r.journal"},
    };
    for (const auto& c : cas) {
        const source_journal source{source_journal::genre::fichier, c.chemin};
        for (const bool suivre : {true, false}) {
            const std::vector<std::string> arguments = arguments_publication(source, "", suivre);
            EXPECT_NE(std::find(arguments.begin(), arguments.end(), c.argument), arguments.end()) << c.chemin;
        }
    }
}

}  // namespace
