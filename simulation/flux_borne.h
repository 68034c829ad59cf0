// A view's bytes up to a size: whole lines pass while they fit, then one last line (the view's
// own words for it) and nothing more. A run of a billion virtual days would otherwise fill the
// disk at gigabytes a minute.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "board/simulee/flux_sans_tampon.h"

class flux_borne final : public flux_sans_tampon {
public:
    // `atteinte` is called once, when the first line that does not fit comes.
    flux_borne(std::streambuf& destination, std::uint64_t taille_max, std::string derniere_ligne,
               std::function<void()> atteinte);
    flux_borne(const flux_borne&) = delete;
    flux_borne& operator=(const flux_borne&) = delete;

    // After the view's last byte: a line it left unended counts and goes out like the others.
    void terminer();

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void ligne_finie();

    std::streambuf& destination_;
    std::uint64_t reste_;  // what may still be written
    std::string derniere_ligne_;
    std::function<void()> atteinte_;
    std::string ligne_;  // the line in progress
    bool pleine_ = false;
};
