// quento-releves: the central's readings kept in the journal, as a table, CSV, JSON Lines or a
// picture, and a freshness check for monitoring. See --aide and quento-releves(1).
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "commun/descripteur.h"
#include "commun/fichier_sortie.h"
#include "releves/graphique_svg.h"
#include "journal/journalctl.h"
#include "journal/lecture_journal.h"
#include "releves/options.h"
#include "releves/sorties.h"

namespace {

// A run with neither end marker nor a later run is still going, unless its last line is older
// than this: the unit stops a run after 5 minutes and prints its marker at once.
constexpr std::int64_t encore_en_cours_us = 10LL * 60 * 1000000;
// journalctl's window is a day wider than asked on both sides, and the runs are then chosen by
// their time: a run across --depuis or --jusqua comes whole, and so do the runs around a clock
// set back by less than a day. journalctl finds its --since by halving the files as if their
// times only grew, and stops at the first entry past its --until: after a set-back, runs of an
// earlier time come later in the journal.
constexpr std::int64_t marge_fenetre_us = 24LL * 3600 * 1000000;

std::int64_t maintenant_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string premiere_ligne(const std::string& texte) {
    return texte.substr(0, texte.find('\n'));
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::int64_t maintenant = maintenant_us();
    const lecture_options lues = lire_options(std::vector<std::string>(argv + 1, argv + argc), maintenant);
    if (!lues.options) {
        std::cerr << lues.erreur;
        return statut_releves::usage;
    }
    const options_releves& o = *lues.options;
    if (o.aide) {
        std::cout << texte_aide();
        return statut_releves::ok;
    }

    // The picture's file made ready before anything is read or printed: a path that cannot be
    // written is told at once, and the old picture stays whole until the new one is.
    const bool image_sur_sortie = o.svg && *o.svg == "-";
    std::unique_ptr<fichier_sortie> fichier_image;
    if (o.svg && !image_sur_sortie) {
        std::string erreur;
        fichier_image = fichier_sortie::preparer(*o.svg, erreur);
        if (!fichier_image) {
            std::cerr << "quento-releves : " << erreur << "\n";
            return statut_releves::ecriture_impossible;
        }
    }

    lecteur_executions lecteur;
    const auto elargi = [](std::optional<std::int64_t> t, std::int64_t de) -> std::optional<std::int64_t> {
        return t ? std::optional<std::int64_t>(*t + de) : std::nullopt;
    };
    const lecture_journalctl lecture = lire_par_journalctl(
        arguments_journalctl(o.source, elargi(o.depuis_us, -marge_fenetre_us), elargi(o.jusqua_us, marge_fenetre_us)),
        lecteur);
    if (!lecture.lance) {
        std::cerr << "quento-releves : impossible de lancer journalctl : " << std::strerror(lecture.erreur_systeme)
                  << "\n";
        return statut_releves::journal_illisible;
    }
    if (lecture.statut != 0) {
        std::cerr << "quento-releves : journalctl n'a pas pu lire le journal (statut " << lecture.statut << ")";
        if (!lecture.erreurs.empty()) {
            std::cerr << " : " << premiere_ligne(lecture.erreurs);
        }
        std::cerr << "\n";
        return statut_releves::journal_illisible;
    }
    // What journalctl says of a damaged file or of missing rights, passed on.
    for (std::size_t debut = 0; debut < lecture.erreurs.size();) {
        const std::size_t fin = std::min(lecture.erreurs.find('\n', debut), lecture.erreurs.size());
        if (fin > debut) {
            std::cerr << "quento-releves : journalctl : " << lecture.erreurs.substr(debut, fin - debut) << "\n";
        }
        debut = fin + 1;
    }

    std::vector<execution> runs = lecteur.prendre_terminees();
    if (const execution* reste = lecteur.en_cours();
        reste && (reste->resultat != resultat_execution::interrompue || maintenant - reste->fin_us > encore_en_cours_us)) {
        runs.push_back(*reste);
    }
    std::erase_if(runs, [&](const execution& run) {
        return (o.depuis_us && run.instant_us < *o.depuis_us) || (o.jusqua_us && run.instant_us > *o.jusqua_us);
    });
    if (o.pair) {
        std::erase_if(runs, [&](const execution& run) {
            return run.resultat == resultat_execution::lecture && run.adresse != *o.pair;
        });
    }

    if (o.verifier_us) {
        const verification v = verifier(runs, *o.verifier_us, maintenant);
        std::cout << v.ligne;
        return v.fraiche ? statut_releves::ok : statut_releves::lecture_ancienne;
    }
    switch (o.format) {
    case format_sortie::csv:
        ecrire_csv(runs, std::cout);
        break;
    case format_sortie::json:
        ecrire_json(runs, std::cout);
        break;
    case format_sortie::tableau:
        if (image_sur_sortie) {
            break;  // the picture is the output
        }
        if (runs.empty()) {
            std::cout << "Aucun relevé dans le journal.\n";
        } else {
            ecrire_tableau(runs, maintenant, std::cout);
        }
        break;
    }
    std::cout.flush();
    if (o.svg) {
        // The window asked; given a start only, it ends now.
        const std::optional<std::int64_t> fin_fenetre = o.jusqua_us || !o.depuis_us ? o.jusqua_us : maintenant;
        graphique_svg image(o.depuis_us, fin_fenetre);
        for (const execution& run : runs) {
            image.ajouter(run);
        }
        if (image_sur_sortie) {
            image.ecrire(std::cout);
            std::cout.flush();
        } else {
            std::string erreur;
            std::ostream flux(fichier_image->tampon());
            if (fichier_image->commencer(erreur)) {
                image.ecrire(flux);
                flux.flush();
            }
            if (!erreur.empty() || !fichier_image->publier(erreur)) {
                std::cerr << "quento-releves : " << erreur << "\n";
                return statut_releves::ecriture_impossible;
            }
        }
    }
    return statut_releves::ok;
}
