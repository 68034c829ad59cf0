// The JSON string of any bytes, as quento-releves --json and quento-publication write it: the
// escapes JSON requires, UTF-8 kept, every byte that is not UTF-8 one \u00XX.
#include "commun/json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct cas_json {
    const char* nom;
    std::string octets;
    const char* attendu;
};

const cas_json chaines[] = {
    {"vide", "", R"("")"},
    {"texte", "21.5", R"("21.5")"},
    {"guillemets", "a\"b\\c", R"("a\"b\\c")"},
    {"controles", std::string("\t\n\r\x01\x7f", 5), R"("\t\n\r\u0001\u007f")"},
    {"utf8", "Problèmes", R"("Problèmes")"},
    {"utf8_trois_et_quatre_octets", "€ \xf0\x9f\x8c\xa1", "\"€ \xf0\x9f\x8c\xa1\""},
    {"dernier_point", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
    {"au_dela", "\xf4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},
    {"pair_muet", "\xff\xff\xff\xff", R"("\u00ff\u00ff\u00ff\u00ff")"},
    {"utf8_coupe", "\xc3", R"("\u00c3")"},
    {"utf8_coupe_puis_texte", "\xe2\x82" "a", R"("\u00e2\u0082a")"},
    {"surlong", "\xc0\xaf", R"("\u00c0\u00af")"},
    {"substitut", "\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"},
    {"zero", std::string("a\0b", 3), R"("a\u0000b")"},
};

class json : public testing::TestWithParam<cas_json> {};

TEST_P(json, chaine_valide) { EXPECT_EQ(chaine_json(GetParam().octets), GetParam().attendu); }

INSTANTIATE_TEST_SUITE_P(cas, json, testing::ValuesIn(chaines),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
