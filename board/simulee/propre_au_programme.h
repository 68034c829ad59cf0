// What each program of a shared run has of its own, as each thread has its thread_local
// variables and its errno: the board it selected, the console it prints on.
//
// The programs of a run take turns on one thread (ordonnanceur_partage), so one thread_local
// would be shared by all of them. A variable of this kind is a pointer the scheduler saves when
// a program gives way and puts back when it goes on, together with errno; a program starts with
// every one of them null, as a new thread would.
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

struct valeurs_propres {
    static constexpr std::size_t places = 8;  // variables of this kind in the whole process
    std::array<void*, places> pointeurs{};
    int erreur = 0;  // errno
};

// The running program's values, to keep while another runs, and to put back.
valeurs_propres prendre_valeurs_propres();
void remettre_valeurs_propres(const valeurs_propres& valeurs);

namespace propre_au_programme_detail {
std::array<void*, valeurs_propres::places>& courantes();
std::size_t reserver_place();
}  // namespace propre_au_programme_detail

// One such pointer; defined once, at namespace scope, like the thread_local it stands for.
template <class T>
class propre_au_programme {
public:
    propre_au_programme() : place_(propre_au_programme_detail::reserver_place()) {}
    propre_au_programme(const propre_au_programme&) = delete;
    propre_au_programme& operator=(const propre_au_programme&) = delete;

    T* lire() const { return static_cast<T*>(propre_au_programme_detail::courantes()[place_]); }
    void ecrire(T* valeur) {
        propre_au_programme_detail::courantes()[place_] = const_cast<std::remove_const_t<T>*>(valeur);
    }

private:
    std::size_t place_;
};
