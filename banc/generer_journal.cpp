// Export text of the central's runs over a day, a week, a month, a year, 18 months or 3 years,
// as journald would have kept them: quarter-hour runs of two peers, readings, connection problems, device failures, runs
// stopped at their bound, a silent peer, a board off for half a day (a new boot), the system
// clock set back one hour, both daylight-saving changes of the year (local time is the
// reader's: TZ=Europe/Paris). For the bench, the pictures rendered in CI and docs/.
//   quento-journal-essai jour|semaine|mois|annee|18mois|3ans [DEBUT_EN_SECONDES]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "banc/export_journal.h"
#include "commun/textes_centrale.h"

namespace {

constexpr std::int64_t s_us = 1000000;
constexpr std::int64_t quart_us = 15 * 60 * s_us;
const std::string adresse_a = "001EC0A1B2C3";
const std::string adresse_b = "001EC0D4E5F6";

std::string hexa(std::uint64_t n) {
    char texte[40];
    std::snprintf(texte, sizeof texte, "%016llx%016llx", 0x5eed000000000000ULL | (n >> 20),
                  static_cast<unsigned long long>(n * 0x9e3779b97f4a7c15ULL));
    return texte;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string periode = argc > 1 ? argv[1] : "semaine";
    // Quarter-hours of each span: a day, a week, 30 days, 365 days, 18 and 36 months of those.
    std::int64_t runs = 672;
    for (const auto& [nom, quarts] : {std::pair{"jour", 96}, std::pair{"semaine", 672}, std::pair{"mois", 2880},
                                      std::pair{"annee", 35040}, std::pair{"18mois", 52560},
                                      std::pair{"3ans", 105120}, std::pair{"trois_ans", 105120}}) {
        if (periode == nom) {
            runs = quarts;
        }
    }
    // 2026-01-01 00:00 UTC unless told: the year holds both changes of summer time.
    const std::int64_t debut = (argc > 2 ? std::atoll(argv[2]) : 1767225600LL) * s_us;
    std::string texte;
    texte.reserve(static_cast<std::size_t>(runs) * 2400);
    std::uint64_t numero = 1;
    std::string demarrage = hexa(7);
    std::int64_t recul = 0;  // the clock set back, from then on
    for (std::int64_t n = 0; n < runs; ++n) {
        const std::int64_t t = debut + n * quart_us - recul;
        const double jours = static_cast<double>(n) / 96;
        // Half a day off a third of the way through: no runs, then a new boot.
        if (n >= runs / 3 && n < runs / 3 + 48 && runs > 96) {
            continue;
        }
        if (n == runs / 3 + 48) {
            demarrage = hexa(8);
        }
        // Two thirds through, the clock is set back one hour: times repeat, the order does not.
        if (n == 2 * runs / 3 && runs > 96) {
            recul = 3600 * s_us;
        }
        entree_export e;
        e.invocation = hexa(1000 + static_cast<std::uint64_t>(n));
        e.demarrage = demarrage;
        e.pid = 1000 + static_cast<int>(n % 30000);
        const auto ajouter = [&](const std::string& message, std::int64_t decalage, const std::string& commande) {
            e.instant_us = t + decalage;
            e.message = message;
            e.numero = numero++;
            e.commande = commande;
            texte += texte_export(e);
        };
        const bool pair_b = n % 3 == 2;
        const double temperature = 10 + 8 * std::sin(jours / 365 * 2 * M_PI - 1.8) +
                                   3 * std::sin((jours - std::floor(jours)) * 2 * M_PI - 2) + (pair_b ? 4 : 0);
        char charge[16];
        std::snprintf(charge, sizeof charge, "%.1f", std::round(temperature * 10) / 10);
        const int signal = (pair_b ? -60 : -79) - static_cast<int>(n % 7);
        const std::string adresse = pair_b ? adresse_b : adresse_a;
        std::int64_t pas = 7 * s_us;
        if (n % 50 == 7) {
            ajouter(std::string(textes_centrale::problemes_connexion), pas += 120 * s_us, "quento-centrale");
        }
        if (n % 97 == 13) {
            ajouter(std::string(textes_centrale::message_port) + "No such file or directory", 0, "quento-centrale");
            ajouter(std::string(textes_centrale::marque_fin) + "resultat=exit-code code=exited statut=1", 1000, "echo");
        } else if (n % 211 == 17) {
            ajouter(std::string(textes_centrale::problemes_connexion), 130 * s_us, "quento-centrale");
            ajouter(std::string(textes_centrale::marque_fin) + "resultat=timeout code=killed statut=TERM", 300 * s_us, "echo");
        } else if (n % 301 == 19) {
            ajouter("\xff\xff\xff\xff\t0\t" + adresse, pas, "quento-centrale");
            ajouter(std::string(textes_centrale::marque_fin) + "resultat=success code=exited statut=0", pas + 2000, "echo");
        } else {
            ajouter(std::string(charge) + "\t" + std::to_string(signal) + "\t" + adresse, pas, "quento-centrale");
            ajouter(std::string(textes_centrale::marque_fin) + "resultat=success code=exited statut=0", pas + 2000, "echo");
        }
        if (texte.size() > (1 << 22)) {
            std::cout << texte;
            texte.clear();
        }
    }
    std::cout << texte;
    return 0;
}
