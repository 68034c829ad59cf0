// The process's standard output and error as the central's console prints on them during a run.
//
// Both are buffered by stdio, line by line on a terminal and in blocks otherwise, so ten thousand
// "Problèmes de connexion" cost a few writes instead of two system calls each. Each one is
// flushed before the other takes a byte: output and error merged into one file still read in the
// order the program printed them.
#pragma once

#include <cstdio>
#include <streambuf>

#include "board/simulee/flux_sans_tampon.h"

class sorties_liees {
public:
    sorties_liees();  // over stdout and stderr; set before anything is printed on them
    ~sorties_liees();
    sorties_liees(const sorties_liees&) = delete;
    sorties_liees& operator=(const sorties_liees&) = delete;

    std::streambuf* sortie() { return &sortie_; }
    std::streambuf* erreur() { return &erreur_; }

private:
    class flux final : public flux_sans_tampon {
    public:
        flux(std::FILE* fichier, flux& autre) : fichier_(fichier), autre_(autre) {}
        void vider();

    protected:
        std::streamsize xsputn(const char* s, std::streamsize n) override;

    private:
        std::FILE* fichier_;
        flux& autre_;
        bool en_attente_ = false;  // bytes in stdio's buffer, not yet written
    };

    flux sortie_;
    flux erreur_;
};
