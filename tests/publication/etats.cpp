// The last readings kept beside the cursor: written and read back, a damaged file read for what
// it holds, and which are given again to a broker that has lost them.
#include "publication/etats_retenus.h"

#include <gtest/gtest.h>

namespace {

const std::string salon = "quento/cabane/001EC0A1B2C3/etat";
const std::string grenier = "quento/cabane/001EC0D4E5F6/etat";
constexpr std::int64_t seconde = 1000000;
constexpr std::int64_t midi = 1780315200 * seconde;

TEST(etats, texte_et_retour) {
    std::vector<etat_retenu> etats;
    retenir(etats, {salon, R"({"temperature":21.5})", midi});
    retenir(etats, {grenier, R"({"temperature":12})", midi + seconde});
    retenir(etats, {salon, R"({"temperature":22})", midi + 900 * seconde});  // in place of the first
    const std::string texte = texte_etats(etats);
    EXPECT_EQ(texte, "1780316100000000\t{\"temperature\":22}\t" + salon + "\n1780315201000000\t{\"temperature\":12}\t" +
                         grenier + "\n");
    const std::vector<etat_retenu> relus = etats_du_texte(texte);
    ASSERT_EQ(relus.size(), 2u);
    EXPECT_EQ(relus[0].sujet, salon);
    EXPECT_EQ(relus[0].contenu, R"({"temperature":22})");
    EXPECT_EQ(relus[0].instant_us, midi + 900 * seconde);
    EXPECT_EQ(relus[1].sujet, grenier);
}

TEST(etats, fichier_abime) {
    // Cut by a full card, a line without its end; a time that is not one; a line with no topic.
    const std::vector<etat_retenu> relus = etats_du_texte("1780316100000000\t{}\t" + salon +
                                                          "\nmidi\t{}\tx\n12\t{}\t\n\n12\t{}\n1780316100000000\t{}\t" +
                                                          grenier);
    ASSERT_EQ(relus.size(), 1u);
    EXPECT_EQ(relus[0].sujet, salon);
    EXPECT_TRUE(etats_du_texte("").empty());
}

struct cas_redonner {
    const char* nom;
    std::int64_t age_s;
    std::int64_t expiration_s;
    bool redonne;
};

const cas_redonner redonner[] = {
    {"recente", 60, 2100, true},
    {"juste_avant", 2099, 2100, true},
    {"expiree", 2100, 2100, false},
    {"vieille_sans_expiration", 86400 * 365, 0, true},
    {"horloge_en_arriere", -600, 2100, true},
};

class a_redonner : public testing::TestWithParam<cas_redonner> {};

TEST_P(a_redonner, selon_son_age) {
    const std::vector<etat_retenu> etats{{salon, "{}", midi}};
    const std::vector<etat_retenu> choisis =
        etats_a_redonner(etats, {salon}, midi + GetParam().age_s * seconde, GetParam().expiration_s);
    EXPECT_EQ(choisis.size(), GetParam().redonne ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(cas, a_redonner, testing::ValuesIn(redonner),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(etats, sujet_qui_n_est_plus_publie) {
    // The list of peers changed: a device no longer listed is not brought back.
    const std::vector<etat_retenu> etats{{salon, "{}", midi}, {grenier, "{}", midi}};
    const std::vector<etat_retenu> choisis = etats_a_redonner(etats, {grenier}, midi, 2100);
    ASSERT_EQ(choisis.size(), 1u);
    EXPECT_EQ(choisis[0].sujet, grenier);
}

}  // namespace
