// Text put into an SVG picture: the entities, UTF-8 kept, what XML cannot hold replaced.
#include "commun/xml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct cas_xml {
    const char* nom;
    std::string texte;
    const char* attendu;
};

const cas_xml textes[] = {
    {"vide", "", ""},
    {"entites", "a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c'"},
    {"utf8", "liaison établie → fin", "liaison établie → fin"},
    {"blancs", "\t\n\r", "\t\n\r"},
    {"controle", std::string("a\x01" "b\0c", 5), "a\xef\xbf\xbd" "b\xef\xbf\xbd" "c"},
    {"suppression_gardee", "\x7f", "\x7f"},
    {"pair_muet", "\xff\xff", "\xef\xbf\xbd\xef\xbf\xbd"},
    {"utf8_coupe", "\xc3<", "\xef\xbf\xbd&lt;"},
    {"non_caracteres", "\xef\xbf\xbe\xef\xbf\xbf", "\xef\xbf\xbd\xef\xbf\xbd"},
    {"remplacement_garde", "\xef\xbf\xbd", "\xef\xbf\xbd"},
};

class xml : public testing::TestWithParam<cas_xml> {};

TEST_P(xml, texte_bien_forme) { EXPECT_EQ(texte_xml(GetParam().texte), GetParam().attendu); }

INSTANTIATE_TEST_SUITE_P(cas, xml, testing::ValuesIn(textes),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
