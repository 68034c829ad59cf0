// The picture's own memory: the runs of a journal file, read by journalctl as quento-releves
// reads them, given to the picture as each one ends and then dropped; the SVG to standard
// output, and on standard error this process's own peak RSS (VmHWM: journalctl's mapping of the
// file, a child's, is not in it), the picture's and the reader's without any table of rows.
//   graphique_memoire FICHIER
#include <fstream>
#include <iostream>
#include <string>

#include "journal/journalctl.h"
#include "releves/graphique_svg.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "utilisation : graphique_memoire FICHIER\n";
        return 2;
    }
    lecteur_executions lecteur;
    graphique_svg image;
    const auto prendre = [&] {
        for (const execution& run : lecteur.prendre_terminees()) {
            image.ajouter(run);
        }
    };
    const lecture_journalctl lecture = lire_par_journalctl(
        arguments_journalctl({source_journal::genre::fichier, argv[1]}, std::nullopt, std::nullopt), lecteur, prendre);
    prendre();
    if (const execution* reste = lecteur.en_cours()) {
        image.ajouter(*reste);
    }
    image.ecrire(std::cout);
    std::cout.flush();
    std::ifstream etat("/proc/self/status");
    for (std::string ligne; std::getline(etat, ligne);) {
        if (ligne.starts_with("VmHWM:")) {
            std::cerr << "rss_kio=" << std::stol(ligne.substr(6)) << "\n";
        }
    }
    return lecture.lance && lecture.statut == 0 ? 0 : 1;
}
