// The node's console while a bench runs: std::cout and std::cerr swapped for strings, so that its
// messages are checked instead of printed. Shared by the test bench and the fuzz targets.
#pragma once

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

// Swaps std::cout and std::cerr for strings while it lives.
class console_capturee {
public:
    console_capturee()
        : ancienne_sortie_(std::cout.rdbuf(sortie_.rdbuf())), ancienne_erreur_(std::cerr.rdbuf(erreur_.rdbuf())) {}
    ~console_capturee() {
        std::cout.rdbuf(ancienne_sortie_);
        std::cerr.rdbuf(ancienne_erreur_);
    }
    console_capturee(const console_capturee&) = delete;
    console_capturee& operator=(const console_capturee&) = delete;

    std::string sortie() const { return sortie_.str(); }
    std::string erreur() const { return erreur_.str(); }

private:
    std::ostringstream sortie_;
    std::ostringstream erreur_;
    std::streambuf* ancienne_sortie_;
    std::streambuf* ancienne_erreur_;
};
