// A stream buffer that keeps nothing of its own: a single character goes the same way as a run of
// them, through xsputn, which the derived buffer writes where it must.
#pragma once

#include <streambuf>

class flux_sans_tampon : public std::streambuf {
protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char octet = traits_type::to_char_type(c);
        return xsputn(&octet, 1) == 1 ? c : traits_type::eof();
    }
};
