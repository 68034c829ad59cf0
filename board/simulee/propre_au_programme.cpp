#include "board/simulee/propre_au_programme.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace propre_au_programme_detail {

std::array<void*, valeurs_propres::places>& courantes() {
    // Still per thread: a run, or a bench outside any run, on another thread has its own.
    thread_local std::array<void*, valeurs_propres::places> valeurs{};
    return valeurs;
}

std::size_t reserver_place() {
    static std::size_t prises = 0;  // taken during static initialisation, before any thread
    if (prises == valeurs_propres::places) {
        std::fputs("quento: too many per-program variables\n", stderr);
        std::abort();
    }
    return prises++;
}

}  // namespace propre_au_programme_detail

valeurs_propres prendre_valeurs_propres() {
    return {propre_au_programme_detail::courantes(), errno};
}

void remettre_valeurs_propres(const valeurs_propres& valeurs) {
    propre_au_programme_detail::courantes() = valeurs.pointeurs;
    errno = valeurs.erreur;
}
