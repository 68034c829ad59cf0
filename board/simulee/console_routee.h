// std::cout and std::cerr routed, while this object lives, to the console of the board whose
// program is running (console_selectionnee of the calling thread). Only one program runs at a
// time and nothing is buffered here, so every character lands on the console of the program
// that printed it. Threads without a console print where the streams printed before.
#pragma once

#include <streambuf>

#include "board/simulee/console_carte.h"
#include "board/simulee/flux_sans_tampon.h"

class console_routee {
public:
    console_routee();
    ~console_routee();
    console_routee(const console_routee&) = delete;
    console_routee& operator=(const console_routee&) = delete;

    // Where std::cout and std::cerr printed before.
    std::streambuf* sortie_d_origine() const { return sortie_.origine(); }
    std::streambuf* erreur_d_origine() const { return erreur_.origine(); }

private:
    class aiguillage final : public flux_sans_tampon {
    public:
        aiguillage(canal_console canal, std::streambuf* origine) : canal_(canal), origine_(origine) {}
        std::streambuf* origine() const { return origine_; }

    protected:
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

    private:
        canal_console canal_;
        std::streambuf* origine_;
    };

    aiguillage sortie_;
    aiguillage erreur_;
};
