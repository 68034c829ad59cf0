// The file a view goes to. A file is written aside, in a provisional file of its folder, and put
// in place by a rename once the run is done: a run refused, stopped or failing on the way leaves
// the old file as it was. A device, a pipe or a symbolic link is written in place (there is no old
// file of ours to keep, or the link must stay a link), and so is a file one may write in a folder
// where one may not make files. A file that must be followed as it is written (the twin's
// timeline) is written in place from the start. Failures come back as French text.
#pragma once

#include <memory>
#include <streambuf>
#include <string>

#include "commun/flux_descripteur.h"
#include "commun/texte_erreur.h"

class fichier_sortie {
public:
    // Ready to take the view: the provisional file made, or the device opened. Nothing on failure,
    // `erreur` then says why; the old file is never touched here.
    static std::unique_ptr<fichier_sortie> preparer(const std::string& chemin, std::string& erreur);
    // Written in place as the run goes, so that it can be read while it grows: opened, made with
    // 0666 less the umask if it was not there. An old file is emptied only by `commencer`; one
    // made here and never begun is removed, so that a run refused before it began leaves nothing.
    static std::unique_ptr<fichier_sortie> en_place(const std::string& chemin, std::string& erreur);
    // Removes the provisional file unless it was put in place, and a file made by `en_place`
    // that was never begun.
    ~fichier_sortie();
    fichier_sortie(const fichier_sortie&) = delete;
    fichier_sortie& operator=(const fichier_sortie&) = delete;

    // Once every view is ready: a file written in place (through a link) is emptied.
    bool commencer(std::string& erreur);
    std::streambuf* tampon();
    // Writes what is left and puts the file in place. False, `erreur` saying why, when a write,
    // the close or the rename failed: the old file then stays as it was.
    bool publier(std::string& erreur);

    // What names one file: its device and inode when it exists, its absolute path otherwise.
    // Two views given the same one would write over each other.
    static std::string identite(const std::string& chemin);

private:
    fichier_sortie(std::string chemin, std::string provisoire, int descripteur, bool cree = false);

    std::string chemin_;
    std::string provisoire_;  // empty: written in place
    std::unique_ptr<flux_descripteur> flux_;
    bool publie_ = false;
    bool cree_ = false;  // made by en_place
    bool commence_ = false;
};
