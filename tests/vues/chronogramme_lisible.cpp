// The timeline picture reads: no label over another, none across a module's axis, none half in a
// band (the result line, a "Problèmes de connexion"), every arrow with its label. The labels' boxes
// are estimated here from the font's size (Chromium's own are measured in CI, .ci/vues).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "simulation/installation.h"

namespace {

struct boite {
    double gauche, haut, droite, bas;
    std::string texte;
};

bool se_coupent(const boite& a, const boite& b) {
    constexpr double marge = 0.5;
    return std::min(a.droite, b.droite) - std::max(a.gauche, b.gauche) > marge &&
           std::min(a.bas, b.bas) - std::max(a.haut, b.haut) > marge;
}

std::string attribut(const std::string& balise, const std::string& nom) {
    const std::regex motif(" " + nom + "=\"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(balise, m, motif) ? m[1].str() : "";
}

std::size_t caracteres(const std::string& texte) {
    std::size_t n = 0;
    for (const char c : texte) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// 11 px type: 10 px above the base line, 3 below; a character 6.7 px wide in monospace, 5.6 in
// sans-serif on average, 6.9 in bold (DejaVu's).
std::vector<boite> textes(const std::string& svg) {
    std::vector<boite> boites;
    const std::regex motif("<text([^>]*)>([^<]*)</text>");
    for (auto i = std::sregex_iterator(svg.begin(), svg.end(), motif); i != std::sregex_iterator(); ++i) {
        const std::string balise = (*i)[1].str();
        const std::string texte = (*i)[2].str();
        if (texte.empty() || !attribut(balise, "font-size").empty()) {
            continue;  // the title and the time column: a size of their own, clear of the lanes
        }
        const double pas = balise.find("monospace") != std::string::npos ? 6.7
                           : balise.find("bold") != std::string::npos  ? 6.9
                                                                        : 5.6;
        const double largeur = pas * static_cast<double>(caracteres(texte));
        const double x = std::stod(attribut(balise, "x"));
        const double y = std::stod(attribut(balise, "y"));
        const std::string ancre = attribut(balise, "text-anchor");
        const double gauche = ancre == "middle" ? x - largeur / 2 : ancre == "end" ? x - largeur : x;
        boites.push_back({gauche, y - 10, gauche + largeur, y + 3, texte});
    }
    return boites;
}

std::vector<boite> rectangles(const std::string& svg, const std::string& classe) {
    std::vector<boite> boites;
    const std::regex motif("<rect class=\"" + classe + "\"([^>]*)>");
    for (auto i = std::sregex_iterator(svg.begin(), svg.end(), motif); i != std::sregex_iterator(); ++i) {
        const std::string balise = (*i)[1].str();
        const double x = std::stod(attribut(balise, "x"));
        const double y = std::stod(attribut(balise, "y"));
        boites.push_back({x, y, x + std::stod(attribut(balise, "width")), y + std::stod(attribut(balise, "height")),
                          classe});
    }
    return boites;
}

std::string dessiner(const scenario& s) {
    std::ostringstream svg;
    installation simulee(s);
    simulee.dessiner(svg, "essai");
    simulee.executer();
    return svg.str();
}

struct cas_dessin {
    const char* nom;
    scenario s;
};

void PrintTo(const cas_dessin& c, std::ostream* os) { *os << c.nom; }

scenario avec(auto modifier) {
    scenario s;
    modifier(s);
    return s;
}

class chronogramme_lisible_test : public testing::TestWithParam<cas_dessin> {};

TEST_P(chronogramme_lisible_test, aucun_texte_sur_un_autre_sur_un_axe_ou_a_cheval_sur_une_bande) {
    const std::string svg = dessiner(GetParam().s);
    const auto t = textes(svg);
    ASSERT_GT(t.size(), 20u);
    for (std::size_t i = 0; i < t.size(); ++i) {
        for (std::size_t j = i + 1; j < t.size(); ++j) {
            EXPECT_FALSE(se_coupent(t[i], t[j])) << "\"" << t[i].texte << "\" over \"" << t[j].texte << "\"";
        }
    }
    for (const auto& axe : rectangles(svg, "etat")) {
        for (const auto& x : t) {
            EXPECT_FALSE(se_coupent(x, axe)) << "\"" << x.texte << "\" across a module's axis at x " << axe.gauche;
        }
    }
    for (const auto& axe : rectangles(svg, "axe_module")) {
        for (const auto& x : t) {
            EXPECT_FALSE(se_coupent(x, axe)) << "\"" << x.texte << "\" across an absent module's axis";
        }
    }
    // A band's own labels lie inside it; any other stays clear of it.
    for (const auto& bande : rectangles(svg, "bande")) {
        for (const auto& x : t) {
            const bool dedans = x.haut >= bande.haut - 1 && x.bas <= bande.bas + 1;
            EXPECT_TRUE(dedans || !se_coupent(x, bande)) << "\"" << x.texte << "\" half in the band at y " << bande.haut;
        }
    }
}

TEST_P(chronogramme_lisible_test, chaque_fleche_a_son_texte) {
    const std::string svg = dessiner(GetParam().s);
    const std::regex fleche("<g><title>[^<]*</title><line [^>]*marker-end[^>]*/><text[^>]*>([^<]*)</text>");
    std::size_t fleches = 0;
    for (auto i = std::sregex_iterator(svg.begin(), svg.end(), fleche); i != std::sregex_iterator(); ++i) {
        ++fleches;
        EXPECT_FALSE((*i)[1].str().empty()) << (*i)[0].str();
    }
    // Every arrow is one of those.
    const std::regex pointe("marker-end=");
    EXPECT_EQ(fleches, static_cast<std::size_t>(
                           std::distance(std::sregex_iterator(svg.begin(), svg.end(), pointe), std::sregex_iterator())));
}

INSTANTIATE_TEST_SUITE_P(
    scenarios, chronogramme_lisible_test,
    testing::Values(cas_dessin{"saine", scenario{}},
                    cas_dessin{"pair_en_retard", avec([](scenario& s) { s.retard_pair = secondes(20); })},
                    cas_dessin{"pair_muet", avec([](scenario& s) { s.pair_muet = true; })},
                    cas_dessin{"synchronisation", avec([](scenario& s) { s.echange = echange_installation::synchronisation; })},
                    cas_dessin{"sans_module", avec([](scenario& s) {
                                   s.module_central = false;
                                   s.limite_tentatives = 3;
                               })},
                    cas_dessin{"sans_pair", avec([](scenario& s) {
                                   s.pair_present = false;
                                   s.limite_tentatives = 2;
                               })},
                    cas_dessin{"avec_alea", avec([](scenario& s) { s.graine = 7; })},
                    // What the scan hears, a row each: its labels once sat on the next row's.
                    cas_dessin{"six_voisins", avec([](scenario& s) {
                                   s.voisins = 6;
                                   s.duree_max = secondes(300);
                               })}),
    [](const auto& info) { return std::string(info.param.nom); });

// Each advertisement the scan heard, its label just above its own arrow: 11 px below it, with
// rows 14 px apart, the label of one neighbour read as the next one's.
TEST(chronogramme_lisible_test, ce_que_le_balayage_entend_porte_son_texte_sur_sa_ligne) {
    scenario s;
    s.voisins = 6;
    s.duree_max = secondes(300);
    const std::string svg = dessiner(s);
    const std::regex entendu(R"re(<line x1="\d+" y1="(\d+)" x2="\d+" y2="\d+" stroke="#8e44ad" stroke-dasharray="5 3"[^>]*/><text x="\d+" y="(\d+)"[^>]*>([^<]*)</text>)re");
    std::size_t vus = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), entendu); it != std::sregex_iterator(); ++it) {
        const int fleche = std::stoi((*it)[1].str());
        const int texte = std::stoi((*it)[2].str());
        EXPECT_GT(texte, fleche - 10) << (*it)[3].str();
        EXPECT_LE(texte, fleche) << (*it)[3].str();
        ++vus;
    }
    EXPECT_EQ(vus, 7u) << "six neighbours and the peer, each heard once";
}

// The run's end, in words with their accents, in the central's lane.
TEST(chronogramme_lisible_test, la_fin_de_la_course_est_ecrite_avec_ses_accents) {
    scenario s;
    s.module_central = false;
    s.limite_tentatives = 3;
    const std::string svg = dessiner(s);
    EXPECT_NE(svg.find(">fin : tentatives épuisées</text>"), std::string::npos);
    EXPECT_NE(svg.find(">abandon : 1 programme(s) encore bloqué(s)</text>"), std::string::npos);
    EXPECT_NE(dessiner(scenario{}).find(">fin : programme central terminé</text>"), std::string::npos);
    scenario courte;
    courte.duree_max = secondes(1);
    EXPECT_NE(dessiner(courte).find(">fin : durée virtuelle atteinte</text>"), std::string::npos);
}

}  // namespace
