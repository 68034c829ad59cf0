// The central's texts that other files repeat where no header reaches: its units and the real
// kernels' guest. Each must say what commun/textes_centrale.h says.
#include "commun/textes_centrale.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string lire(const std::string& chemin) {
    std::ifstream fichier(std::string(QUENTO_SOURCES) + "/" + chemin);
    EXPECT_TRUE(fichier) << chemin;
    std::ostringstream texte;
    texte << fichier.rdbuf();
    return texte.str();
}

// "/dev/ttyAMA0" as systemd names its device unit: dev-ttyAMA0.device.
std::string unite_du_port() {
    std::string nom(textes_centrale::port_module.substr(1));
    for (char& c : nom) {
        if (c == '/') {
            c = '-';
        }
    }
    return nom + ".device";
}

TEST(textes_centrale, les_unites_et_le_script_de_l_invite_nomment_le_meme_port) {
    const std::regex port(R"(/dev/tty[A-Za-z0-9]+)");
    const std::regex unite(R"(dev-tty[A-Za-z0-9]+\.device)");
    for (const char* chemin : {"units/quento-centrale.service.in", "units/quento-peripherique.service.in",
                               "units/durcissement.in", ".ci/noyau.d/init"}) {
        const std::string texte = lire(chemin);
        int vus = 0;
        for (std::sregex_iterator i(texte.begin(), texte.end(), port), fin; i != fin; ++i, ++vus) {
            EXPECT_EQ(i->str(), textes_centrale::port_module) << chemin;
        }
        for (std::sregex_iterator i(texte.begin(), texte.end(), unite), fin; i != fin; ++i, ++vus) {
            EXPECT_EQ(i->str(), unite_du_port()) << chemin;
        }
        EXPECT_GT(vus, 0) << chemin << " ne nomme plus le port";
    }
}

TEST(textes_centrale, l_unite_ecrit_la_marque_de_fin_que_lisent_les_releves) {
    const std::string texte = lire("units/quento-centrale.service.in");
    EXPECT_NE(texte.find("ExecStopPost=/bin/echo " + std::string(textes_centrale::marque_fin) +
                         "resultat=${SERVICE_RESULT} code=${EXIT_CODE} statut=${EXIT_STATUS}\n"),
              std::string::npos);
}

}  // namespace
