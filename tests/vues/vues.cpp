// One source, three views: every byte, pin and time the installation's events carry is in the
// text trace, in the capture (read back bit by bit, as a UART's receiver would) and in the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "emulation/temps_liaison.h"
#include "simulation/installation.h"
#include "tests/vues/lecture_vcd.h"
#include "vues/capture_vcd.h"
#include "vues/trace_installation.h"

namespace {

// What the views were told, copied while it was told.
struct fait {
    evenement_installation::genre genre;
    std::string carte;
    instant quand;
    genre_entree entree = genre_entree::setup;
    int numero = 0;
    int valeur = 0;
    int resultat = 0;
    activite_module::genre module = activite_module::genre::emet;
    etat_module etat = etat_module::endormi;
    std::string texte{};
    octets_en_ligne ligne{};
    bool erreur = false;
};

class enregistreur final : public vue_installation {
public:
    explicit enregistreur(std::vector<fait>& faits) : faits_(faits) {}
    void recevoir(const evenement_installation& e) override {
        fait f{e.quoi_genre, std::string(e.carte), e.quand};
        f.ligne = e.ligne;
        if (e.entree != nullptr) {
            f.entree = e.entree->genre;
            f.numero = e.entree->numero;
            f.valeur = e.entree->valeur;
            f.resultat = e.entree->resultat;
            f.texte = e.entree->texte;
        } else if (e.module != nullptr) {
            f.module = e.module->quoi;
            f.etat = e.module->etat;
            f.texte = e.module->texte;
        } else {
            f.texte = e.texte;
            f.erreur = e.canal == canal_console::erreur;
        }
        faits_.push_back(f);
    }
    void terminer(instant) override {}

private:
    std::vector<fait>& faits_;
};

struct vues {
    std::vector<fait> faits;
    std::string trace;
    std::string vcd;
    std::string svg;
};

vues rendre(const scenario& s) {
    vues v;
    std::ostringstream trace;
    std::ostringstream vcd;
    std::ostringstream svg;
    installation simulee(s);
    simulee.ajouter_vue(std::make_unique<enregistreur>(v.faits));
    simulee.tracer(trace);
    simulee.capturer(vcd);
    simulee.dessiner(svg, "essai");
    simulee.executer();
    v.trace = trace.str();
    v.vcd = vcd.str();
    v.svg = svg.str();
    return v;
}

std::int64_t tics(instant t) { return capture_vcd::avance + t * capture_vcd::tics_par_microseconde; }

std::string heure(instant t) {
    char texte[32];
    std::snprintf(texte, sizeof texte, "%.6f s", static_cast<double>(t) / 1e6);
    return texte;
}

std::string echappe(const std::string& texte) {
    std::string resultat;
    for (const char c : texte) {
        resultat += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : std::string(1, c);
    }
    return resultat;
}

struct cas_vues {
    const char* nom;
    scenario s;
};

void PrintTo(const cas_vues& c, std::ostream* os) { *os << c.nom; }

scenario avec(auto modifier) {
    scenario s;
    modifier(s);
    return s;
}

class vues_test : public testing::TestWithParam<cas_vues> {
protected:
    static const vues& rendues() {
        static std::map<std::string, vues> deja;
        auto [ou, nouveau] = deja.try_emplace(GetParam().nom);
        if (nouveau) {
            ou->second = rendre(GetParam().s);
        }
        return ou->second;
    }
};

using genre = evenement_installation::genre;

TEST_P(vues_test, la_capture_rend_chaque_octet_a_son_heure_sur_sa_ligne) {
    const vues& v = rendues();
    const auto signaux = lire_vcd(v.vcd);
    // What each line carried, byte by byte, as the events say.
    std::map<std::string, std::vector<std::pair<std::int64_t, int>>> attendus;
    for (const auto& f : v.faits) {
        const bool envoi = f.genre == genre::programme && f.entree == genre_entree::envoi;
        const bool emet = f.genre == genre::module && f.module == activite_module::genre::emet;
        if (!envoi && !emet) {
            continue;
        }
        ASSERT_EQ(f.ligne.bauds, 115200);
        ASSERT_GE(f.ligne.debut, f.quand);
        auto& ligne = attendus[f.carte + (envoi ? ".uart_tx" : ".uart_rx")];
        for (std::size_t i = 0; i < f.texte.size(); ++i) {
            ligne.push_back({tics(f.ligne.debut + static_cast<instant>(i) * f.ligne.duree_octet),
                             static_cast<unsigned char>(f.texte[i])});
        }
    }
    ASSERT_FALSE(attendus.empty());
    for (const auto& [nom, octets] : attendus) {
        ASSERT_TRUE(signaux.contains(nom)) << nom;
        EXPECT_EQ(recevoir_uart(signaux.at(nom), 115200), octets) << nom;
    }
    for (const auto& [nom, chrono] : signaux) {
        if (nom.ends_with(".uart_tx") || nom.ends_with(".uart_rx")) {
            EXPECT_TRUE(attendus.contains(nom) || chrono.size() == 1) << nom << " carries bytes no event sent";
        }
    }
}

// A decoder needs the last stop bit whole: the file goes on a character's time past the last edge,
// so it finds as many stop bits as start bits.
TEST_P(vues_test, la_capture_dure_un_caractere_apres_son_dernier_front) {
    const vues& v = rendues();
    const std::size_t diese = v.vcd.rfind("\n#");
    ASSERT_NE(diese, std::string::npos);
    const std::int64_t fin = std::stoll(v.vcd.substr(diese + 2));
    const std::int64_t caractere =
        capture_vcd::tics_par_microseconde * secondes(1) * temps_liaison::bits_par_octet / 115200;
    std::int64_t dernier_front = 0;
    for (const auto& [nom, chrono] : lire_vcd(v.vcd)) {
        if (nom.ends_with(".uart_tx") || nom.ends_with(".uart_rx")) {
            dernier_front = std::max(dernier_front, chrono.back().first);
        }
    }
    ASSERT_GT(dernier_front, 0);
    EXPECT_GE(fin, dernier_front + caractere);
}

TEST_P(vues_test, la_capture_rend_chaque_broche_et_chaque_etat_du_module) {
    const vues& v = rendues();
    const auto signaux = lire_vcd(v.vcd);
    std::map<std::string, chronologie> attendus;
    for (const auto& f : v.faits) {
        if (f.genre == genre::programme && f.entree == genre_entree::niveau_broche &&
            (f.numero == 0 || f.numero == 2 || f.numero == 3)) {
            auto& c = attendus[f.carte + ".broche" + std::to_string(f.numero)];
            const std::string niveau = f.valeur != 0 ? "1" : "0";
            if (c.empty()) {
                c.push_back({0, "z"});  // floating until driven
            }
            if (c.back().second != niveau) {
                c.push_back({tics(f.quand), niveau});
            }
        } else if (f.genre == genre::module && f.module == activite_module::genre::etat) {
            auto& c = attendus[f.carte + ".etat_module"];
            if (c.empty()) {
                c.push_back({0, "endormi"});
            }
            c.push_back({tics(f.quand), std::string(nom(f.etat))});
        }
    }
    ASSERT_FALSE(attendus.empty());
    for (const auto& [nom, chrono] : attendus) {
        ASSERT_TRUE(signaux.contains(nom)) << nom;
        EXPECT_EQ(signaux.at(nom), chrono) << nom;
    }
}

TEST_P(vues_test, le_chronogramme_montre_chaque_octet_chaque_pause_chaque_attente_et_chaque_ligne) {
    const vues& v = rendues();
    ASSERT_TRUE(v.svg.starts_with("<?xml"));
    ASSERT_TRUE(v.svg.ends_with("</svg>\n"));
    EXPECT_EQ(v.svg.find("<script"), std::string::npos);
    EXPECT_EQ(v.svg.find("href"), std::string::npos);  // nothing from outside
    std::size_t attentes = 0;
    std::size_t problemes = 0;
    for (const auto& f : v.faits) {
        const bool envoi = f.genre == genre::programme && f.entree == genre_entree::envoi;
        const bool emet = f.genre == genre::module && f.module == activite_module::genre::emet;
        if (envoi || emet) {
            // Each arrow's tooltip has its time and its whole text.
            const std::string attendu = echappe(heure(f.quand) + "  " + litteral(f.texte));
            EXPECT_NE(v.svg.find(attendu), std::string::npos) << attendu;
        } else if (f.genre == genre::programme && f.entree == genre_entree::pause) {
            const std::string attendu = heure(f.quand) + " → " + heure(f.quand + millisecondes(f.valeur)) + "  pause";
            EXPECT_NE(v.svg.find(attendu), std::string::npos) << attendu;
        } else if (f.genre == genre::programme && f.entree == genre_entree::lecture && f.resultat < 0) {
            ++attentes;
        } else if (f.genre == genre::console && f.carte == "centrale") {
            EXPECT_NE(v.svg.find(">" + echappe(lisible(f.texte)) + "</text>"), std::string::npos) << f.texte;
            problemes += f.texte == "Problèmes de connexion" ? 1 : 0;
        } else if (f.genre == genre::note) {
            EXPECT_NE(v.svg.find(f.texte), std::string::npos) << f.texte;
        }
    }
    // Time-outs back to back are drawn as one bar that counts them.
    std::size_t dessinees = 0;
    for (std::size_t i = v.svg.find("<title>"); i != std::string::npos; i = v.svg.find("<title>", i + 1)) {
        const std::string titre = v.svg.substr(i, v.svg.find("</title>", i) - i);
        int n = 0;
        if (titre.find("délai dépassé, 10 s") != std::string::npos) {
            dessinees += 1;
        } else if (const auto ou = titre.rfind("  "); ou != std::string::npos &&
                                                      titre.find(" délais dépassés, ", ou) != std::string::npos &&
                                                      std::sscanf(titre.c_str() + ou, "  %d", &n) == 1) {
            dessinees += static_cast<std::size_t>(n);
        }
    }
    EXPECT_EQ(dessinees, attentes);
    std::size_t marques = 0;
    for (std::size_t i = v.svg.find(">Problèmes de connexion<"); i != std::string::npos;
         i = v.svg.find(">Problèmes de connexion<", i + 1)) {
        ++marques;
    }
    EXPECT_EQ(marques, problemes);
}

TEST_P(vues_test, la_trace_a_une_ligne_par_evenement_qu_elle_montre) {
    const vues& v = rendues();
    std::size_t montres = 0;
    for (const auto& f : v.faits) {
        // The module's state, scan and what it heard or got over the air: its status texts say it.
        const bool cache = f.genre == genre::module &&
                           (f.module == activite_module::genre::etat || f.module == activite_module::genre::recu_radio ||
                            f.module == activite_module::genre::ecoute || f.module == activite_module::genre::entendu);
        montres += cache ? 0 : 1;
    }
    std::size_t lignes = 0;
    for (const char c : v.trace) {
        lignes += c == '\n' ? 1 : 0;
    }
    EXPECT_EQ(lignes, montres);
}

INSTANTIATE_TEST_SUITE_P(
    scenarios, vues_test,
    testing::Values(cas_vues{"saine", scenario{}},
                    cas_vues{"pair_en_retard", avec([](scenario& s) { s.retard_pair = secondes(20); })},
                    cas_vues{"pair_relie_pendant_son_redemarrage", avec([](scenario& s) { s.retard_pair = secondes(135); })},
                    cas_vues{"pair_muet", avec([](scenario& s) { s.pair_muet = true; })},
                    cas_vues{"synchronisation", avec([](scenario& s) { s.echange = echange_installation::synchronisation; })},
                    cas_vues{"sans_module", avec([](scenario& s) {
                                 s.module_central = false;
                                 s.limite_tentatives = 1;
                             })},
                    cas_vues{"avec_alea", avec([](scenario& s) { s.graine = 11; })}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(vues_test, la_capture_d_une_course_saine_reste_petite_et_s_ouvre_sur_des_lignes_au_repos) {
    const vues v = rendre(scenario{});
    EXPECT_LT(v.vcd.size(), 100'000u);
    // The module's "CMD" starts at time 0: the file's 1 ms lead shows the line idle before it.
    const auto signaux = lire_vcd(v.vcd);
    const auto& rx = signaux.at("centrale.uart_rx");
    ASSERT_GE(rx.size(), 2u);
    EXPECT_EQ(rx[0], (std::pair<std::int64_t, std::string>{0, "1"}));
    EXPECT_EQ(rx[1], (std::pair<std::int64_t, std::string>{capture_vcd::avance, "0"}));
    EXPECT_NE(v.vcd.find("$timezero -10000 $end"), std::string::npos);
    EXPECT_NE(v.vcd.find("$var string 1 cs centrale.etat_module $end"), std::string::npos);
    EXPECT_NE(v.vcd.find("$var wire 1 pt peripherique.uart_tx $end"), std::string::npos);
}

TEST(vues_test, sans_module_pas_d_etat_mais_la_ligne_d_emission_est_la) {
    scenario s;
    s.module_central = false;
    s.limite_tentatives = 1;
    const vues v = rendre(s);
    EXPECT_EQ(v.vcd.find("centrale.etat_module"), std::string::npos);
    EXPECT_NE(v.vcd.find("centrale.uart_tx"), std::string::npos);
    EXPECT_NE(v.svg.find("pas de module"), std::string::npos);
}

TEST(vues_test, un_long_silence_est_replie_avec_sa_duree) {
    const vues v = rendre(scenario{});
    // The peer's 24 time-outs after "deco": one bar, the four minutes written on the fold.
    EXPECT_NE(v.svg.find("24 délais dépassés, 4 min 0 s"), std::string::npos);
    EXPECT_NE(v.svg.find(">+4 min 0 s</text>"), std::string::npos);
    const auto hauteur = std::stoi(v.svg.substr(v.svg.find("height=\"") + 8));
    EXPECT_LT(hauteur, 1200);  // a healthy run on one screen
}

}  // namespace

namespace {

TEST(vues_test, le_chronogramme_montre_le_scan_et_ce_qu_il_entend) {
    const vues saine = rendre(scenario{});
    EXPECT_NE(saine.svg.find("scan 100 ms"), std::string::npos);
    EXPECT_NE(saine.svg.find("annonce entendue, +30 ms"), std::string::npos);
    // Heard later than "x" ends the scan: nothing is heard, the scan is there all the same.
    scenario lente;
    lente.decouverte = millisecondes(150);
    lente.limite_tentatives = 1;
    const vues v = rendre(lente);
    EXPECT_NE(v.svg.find("scan 100 ms"), std::string::npos);
    EXPECT_EQ(v.svg.find("annonce entendue"), std::string::npos);
}

}  // namespace

namespace {

TEST(vues_test, un_chronogramme_trop_long_s_arrete_et_le_dit) {
    scenario s;
    s.pair_present = false;
    s.limite_tentatives = 200;
    s.duree_max = secondes(86400);
    s.conserver = false;
    const vues v = rendre(s);
    EXPECT_NE(v.svg.find("la suite n'est pas dessinée : plus de 4000 éléments"), std::string::npos);
    EXPECT_NE(v.svg.find("fin : tentatives épuisées"), std::string::npos);  // the end is always drawn
    EXPECT_TRUE(v.svg.ends_with("</svg>\n"));
}

}  // namespace
