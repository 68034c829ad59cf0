// quento-releves: the central's readings kept in the journal, as a table, CSV, JSON Lines or a
// picture, and a freshness check for monitoring. See --aide and quento-releves(1).
//
// The runs are handled one at a time as journalctl gives them: CSV, JSON and the check hold a
// few runs whatever the store's size, the table and the picture only what they draw.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commun/fichier_sortie.h"
#include "journal/journalctl.h"
#include "journal/lecture_journal.h"
#include "releves/etat_journal.h"
#include "releves/graphique_svg.h"
#include "releves/options.h"
#include "releves/pairs_nommes.h"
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
// Runs kept in the reader after their end: the late line of a run, read after its end marker,
// comes within seconds, long before the next quarter-hour's runs.
constexpr std::size_t runs_gardes = 4;

std::int64_t maintenant_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The central's peers file named on the command line, or the package's when it is there.
std::optional<pairs_nommes> charger_noms(const options_releves& o) {
    struct stat etat {};
    if (!o.config && ::stat(configuration_par_defaut, &etat) != 0 && errno == ENOENT) {
        return pairs_nommes();
    }
    auto lue = charger_configuration_centrale(o.config ? *o.config : configuration_par_defaut);
    if (!lue.configuration) {
        std::cerr << "quento-releves : " << lue.erreur << "\n";
        return std::nullopt;
    }
    return pairs_nommes(std::move(*lue.configuration));
}

// Every run read, in the journal's order, handed to `traiter` as soon as it is over; the run
// still going at the end comes too unless it may still be writing.
lecture_journalctl parcourir(const std::vector<std::string>& arguments, std::int64_t maintenant,
                             lecteur_executions& lecteur, const std::function<void(const execution&)>& traiter) {
    const lecture_journalctl lue = lire_par_journalctl(arguments, lecteur, [&] {
        for (const execution& run : lecteur.prendre_terminees_sauf(runs_gardes)) {
            traiter(run);
        }
    });
    for (const execution& run : lecteur.prendre_terminees()) {
        traiter(run);
    }
    if (const execution* reste = lecteur.en_cours();
        reste && (reste->resultat != resultat_execution::interrompue || maintenant - reste->fin_us > encore_en_cours_us)) {
        traiter(*reste);
    }
    return lue;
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
    if (o.version) {
        std::cout << "quento-releves " << QUENTO_VERSION << '\n';
        return statut_releves::ok;
    }
    const auto noms = charger_noms(o);
    if (!noms) {
        return statut_releves::configuration_illisible;
    }
    std::optional<std::string> pair;
    if (o.pair) {
        pair = noms->adresse_de(*o.pair);
        if (!pair) {
            std::cerr << "quento-releves : « " << *o.pair
                      << " » n'est ni une adresse (12 chiffres hexadécimaux, avec ou sans deux-points) ni le nom "
                         "d'un pair de la configuration\nEssayez « quento-releves --aide ».\n";
            return statut_releves::usage;
        }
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

    // The headers first: entries journald adds during the read only make the read the larger.
    std::string texte_entetes;
    const lecture_journalctl entetes_lues =
        lancer_journalctl(arguments_entetes(o.source), [&](std::string_view morceau) { texte_entetes += morceau; });
    const entetes_journal entetes = lire_entetes(texte_entetes);

    const auto elargi = [](std::optional<std::int64_t> t, std::int64_t de) -> std::optional<std::int64_t> {
        return t ? std::optional<std::int64_t>(*t + de) : std::nullopt;
    };
    apercu_journal journal;
    bilan_releves bilan;
    tableau_releves tableau(*noms);
    // The window asked; given a start only, it ends now.
    graphique_svg image(o.depuis_us, o.jusqua_us || !o.depuis_us ? o.jusqua_us : std::optional(maintenant));
    std::string tampon;
    bool entete_ecrite = false;
    const auto envoyer = [&] {
        std::cout.write(tampon.data(), static_cast<std::streamsize>(tampon.size()));
        tampon.clear();
    };
    const auto traiter = [&](const execution& run) {
        journal.ajouter(run);
        if ((o.depuis_us && run.instant_us < *o.depuis_us) || (o.jusqua_us && run.instant_us > *o.jusqua_us)) {
            return;
        }
        std::optional<execution> du_pair;
        if (pair) {
            du_pair = lignes_du_pair(run, *pair);
            if (!du_pair) {
                return;
            }
        }
        const execution& choisi = du_pair ? *du_pair : run;
        bilan.ajouter(choisi);
        if (o.verifier_us) {
            return;
        }
        pour_chaque_ligne(choisi, [&](const execution& ligne) {
            switch (o.format) {
            case format_sortie::csv:
                if (!entete_ecrite) {
                    ecrire_entete_csv(tampon);
                    entete_ecrite = true;
                }
                ajouter_csv(ligne, tampon);
                break;
            case format_sortie::json:
                ajouter_json(ligne, tampon);
                break;
            case format_sortie::tableau:
                if (!image_sur_sortie) {
                    tableau.ajouter(ligne);
                }
                break;
            }
            if (o.svg) {
                image.ajouter(ligne);
            }
        });
        if (tampon.size() >= taille_envoi) {
            envoyer();
        }
    };
    lecteur_executions lecteur;
    const lecture_journalctl lecture = parcourir(
        arguments_journalctl(o.source, elargi(o.depuis_us, -marge_fenetre_us), elargi(o.jusqua_us, marge_fenetre_us)),
        maintenant, lecteur, traiter);
    if (!lecture.lance || !entetes_lues.lance) {
        std::cerr << "quento-releves : impossible de lancer journalctl : "
                  << std::strerror(lecture.lance ? entetes_lues.erreur_systeme : lecture.erreur_systeme) << "\n";
        return statut_releves::journal_illisible;
    }
    const avis_journalctl avis = traduire_journalctl(lecture.erreurs, lecture.statut, o.source);
    std::cerr << avis.texte;
    if (avis.bloquant) {
        return statut_releves::journal_illisible;
    }
    // journalctl stops at a damaged entry and says nothing: the headers tell what it left.
    bool abime = avis.abime;
    if (!o.depuis_us && !o.jusqua_us && entetes.entrees > lecteur.entrees()) {
        std::cerr << texte_abime(o.source, journal.executions, lecteur.entrees(), entetes.entrees);
        abime = true;
    }
    if (o.source.type == source_journal::genre::espace_de_noms && entetes.fichiers == 0) {
        std::cerr << "quento-releves : cette machine n'a pas de journal « " << espace_de_noms
                  << " » : quento-centrale n'y a jamais écrit. « systemctl list-timers quento-centrale.timer » "
                     "montre si son minuteur tourne, « systemctl status quento-centrale » comment s'est passée sa "
                     "dernière exécution.\n";
    }

    if (o.verifier_us) {
        const verification v = verifier(bilan, *o.verifier_us, maintenant, *noms);
        std::cout << v.ligne;
        return v.fraiche && !abime ? statut_releves::ok : statut_releves::lecture_ancienne;
    }
    switch (o.format) {
    case format_sortie::csv:
        if (!entete_ecrite) {
            ecrire_entete_csv(tampon);
        }
        envoyer();
        break;
    case format_sortie::json:
        envoyer();
        break;
    case format_sortie::tableau:
        if (image_sur_sortie) {
            break;  // the picture is the output
        }
        if (tableau.vide()) {
            if (o.depuis_us || o.jusqua_us) {
                // What the store holds outside the window: the whole of it, read again.
                journal = {};
                lecteur_executions tout;
                parcourir(arguments_journalctl(o.source, std::nullopt, std::nullopt), maintenant, tout,
                          [&](const execution& run) { journal.ajouter(run); });
            }
            std::cout << texte_aucun_releve(journal, o.depuis_us, o.jusqua_us, pair, *noms);
        } else {
            tableau.ecrire(std::cout);
            std::cout << bilan.texte(maintenant, *noms);
            if (pair && !bilan.derniere_lecture_us()) {
                // Only failures, which belong to no peer: which peers the store does hold.
                std::cout << texte_aucune_lecture(*pair, journal, *noms);
            }
        }
        break;
    }
    std::cout.flush();
    if (o.svg) {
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
