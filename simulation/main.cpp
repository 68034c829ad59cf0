// quento-simulation: the central program on a simulated two-board installation. See --aide.
#include <array>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "commun/fichier_sortie.h"
#include "simulation/flux_borne.h"
#include "simulation/installation.h"
#include "simulation/options.h"
#include "simulation/sorties_liees.h"
#include "vues/capture_vcd.h"
#include "vues/trace_installation.h"

namespace {

// The options that only say where the views go and how large: not part of the scenario's name.
constexpr std::array<std::string_view, 4> options_de_sortie{"--trace", "--vcd", "--chronogramme", "--taille-max"};

// The picture's title: the command line without its output files.
std::string titre(const std::vector<std::string>& arguments) {
    std::string resultat = "quento-simulation";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        bool sortie = false;
        for (const auto o : options_de_sortie) {
            sortie = sortie || arguments[i] == o;
        }
        if (sortie) {
            ++i;
        } else {
            resultat += " " + arguments[i];
        }
    }
    return resultat;
}

constexpr const char* prefixe = "quento-simulation: ";

int erreur_usage(const std::string& erreur) {
    std::cerr << prefixe << erreur << "\nEssayez « quento-simulation --aide ».\n";
    return statut_simulation::usage;
}

// A view on its way to its file, bounded in size for the trace and the capture.
struct vue_ouverte {
    sortie_demandee demandee;
    std::unique_ptr<fichier_sortie> fichier;
    std::unique_ptr<flux_borne> borne;
    std::unique_ptr<std::ostream> flux;
};

}  // namespace

int main(int argc, char** argv) {
    // The boards' clocks run in UTC, whatever this machine's time zone.
    setenv("TZ", "UTC0", 1);
    tzset();

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto lecture = lire_options(arguments);
    if (!lecture.options) {
        return erreur_usage(lecture.erreur);
    }
    const options_simulation& options = *lecture.options;
    if (options.aide) {
        std::cout << texte_aide();
        return EXIT_SUCCESS;
    }

    // Two views in one file would write over each other.
    const auto& demandees = options.sorties;
    for (std::size_t i = 0; i < demandees.size(); ++i) {
        for (std::size_t j = i + 1; j < demandees.size(); ++j) {
            if (fichier_sortie::identite(demandees[i].chemin) == fichier_sortie::identite(demandees[j].chemin)) {
                return erreur_usage(demandees[i].option + " et " + demandees[j].option + " nomment le même fichier : " +
                                    demandees[j].chemin);
            }
        }
    }
    // Every file ready before any view starts: one refused leaves every old file as it was.
    std::vector<vue_ouverte> ouvertes;
    for (const auto& d : demandees) {
        std::string erreur;
        auto fichier = fichier_sortie::preparer(d.chemin, erreur);
        if (!fichier) {
            std::cerr << prefixe << erreur << "\n";
            return statut_simulation::usage;
        }
        ouvertes.push_back({d, std::move(fichier), nullptr, nullptr});
    }
    for (auto& o : ouvertes) {
        if (std::string erreur; !o.fichier->commencer(erreur)) {
            std::cerr << prefixe << erreur << "\n";
            return statut_simulation::usage;
        }
    }

    sorties_liees sorties;
    std::ostream erreur_simulation(sorties.erreur());
    scenario choisi = options.choisi;
    choisi.conserver = false;  // a long run must not grow: the views see it all
    installation simulee(choisi);
    for (auto& o : ouvertes) {
        std::streambuf* tampon = o.fichier->tampon();
        if (o.demandee.vue != vue_demandee::chronogramme) {  // the picture has its own bound, in elements
            const bool trace = o.demandee.vue == vue_demandee::trace;
            const std::string quoi = std::string(trace ? "la trace " : "la capture ") + o.demandee.chemin;
            const std::uint64_t taille = options.taille_max;
            o.borne = std::make_unique<flux_borne>(
                *tampon, taille, trace ? trace_installation::ligne_coupure(taille) : capture_vcd::ligne_coupure(taille),
                [&erreur_simulation, quoi, taille] {
                    erreur_simulation << prefixe << quoi << " a atteint sa taille maximale (" << taille
                                      << " octets) : la suite n'y est pas écrite\n";
                });
            tampon = o.borne.get();
        }
        o.flux = std::make_unique<std::ostream>(tampon);
        switch (o.demandee.vue) {
            case vue_demandee::trace: simulee.tracer(*o.flux); break;
            case vue_demandee::capture: simulee.capturer(*o.flux); break;
            case vue_demandee::chronogramme: simulee.dessiner(*o.flux, titre(arguments)); break;
        }
    }
    simulee.renvoyer_console_centrale(sorties.sortie(), sorties.erreur());
    const bilan_installation bilan = simulee.executer();

    int statut = bilan.statut_processus();
    for (auto& o : ouvertes) {
        o.flux->flush();
        if (o.borne) {
            o.borne->terminer();
        }
        std::string erreur;
        if (!o.fichier->publier(erreur)) {
            erreur_simulation << prefixe << erreur << "\n";
            statut = statut_simulation::ecriture;
        }
    }
    return statut;
}
