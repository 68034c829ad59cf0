// A stream buffer over one file descriptor it owns: bytes gathered in blocks and written with
// write(2). The first failure is kept, and what follows it dropped, so that the program says
// once, at the end, why its file is not whole.
#pragma once

#include <array>
#include <streambuf>

#include "commun/descripteur.h"

class flux_descripteur final : public std::streambuf {
public:
    explicit flux_descripteur(int descripteur);

    int numero_descripteur() const { return descripteur_.valeur(); }
    // errno of the first write that failed, or 0.
    int erreur() const { return erreur_; }
    // Writes what is gathered, then closes: the error of either, or 0.
    int fermer();
    // Writes what is gathered and waits for the disk: the error, or 0.
    int synchroniser_disque();

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    void vider();

    descripteur descripteur_;
    std::array<char, 65536> tampon_{};
    int erreur_ = 0;
};
