// Jumps between stacks: what the code of a program keeps in registers, on its stack and deep in
// it is still there when it gets the baton back, whichever context ran meanwhile.
#include "board/simulee/contexte_execution.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The stack switch of our own wherever the target has it (QUENTO_BASCULE_CIBLE, from the processor
// the build is for), unless the build asks for _setjmp and _longjmp: by the option, by a shadow
// stack for return addresses (x86 CET's -fcf-protection=full or =return, ARM GCS), or by Thumb-1
// code, which has no instructions for the switch.
#if defined(QUENTO_CONTEXTE_PORTABLE) || (defined(__CET__) && (__CET__ & 2)) || \
    defined(__ARM_FEATURE_GCS_DEFAULT) || (defined(__thumb__) && !defined(__thumb2__))
constexpr bool bascule_attendue = false;
#else
constexpr bool bascule_attendue = QUENTO_BASCULE_CIBLE != 0;
#endif

TEST(contexte_execution_test, la_bascule_est_celle_de_la_cible) {
    EXPECT_EQ(contexte_execution::bascule_directe, bascule_attendue)
        << "true: the switch of our own; false: _setjmp and _longjmp";
}

// Reads its values once from memory the compiler must not read twice, so it holds them across the
// jump in registers of its choosing, the callee-saved ones first, or on the stack; then compares.
// The other side runs this same function with other values: a register the switch forgets to
// keep comes back holding the other's value.
[[gnu::noinline]] bool garde_ses_valeurs(contexte_execution& de, contexte_execution& vers, long graine) {
    volatile long entiers[8];
    volatile double reels[8];
    for (int i = 0; i < 8; ++i) {
        entiers[i] = graine * 1000 + i;
        reels[i] = static_cast<double>(graine) + i / 8.0;
    }
    const long e0 = entiers[0], e1 = entiers[1], e2 = entiers[2], e3 = entiers[3];
    const long e4 = entiers[4], e5 = entiers[5], e6 = entiers[6], e7 = entiers[7];
    const double r0 = reels[0], r1 = reels[1], r2 = reels[2], r3 = reels[3];
    const double r4 = reels[4], r5 = reels[5], r6 = reels[6], r7 = reels[7];
    contexte_execution::passer(de, vers);
    return e0 == entiers[0] && e1 == entiers[1] && e2 == entiers[2] && e3 == entiers[3] && e4 == entiers[4] &&
           e5 == entiers[5] && e6 == entiers[6] && e7 == entiers[7] && r0 == reels[0] && r1 == reels[1] &&
           r2 == reels[2] && r3 == reels[3] && r4 == reels[4] && r5 == reels[5] && r6 == reels[6] &&
           r7 == reels[7];
}

// Two programs that hand the baton to each other, then leave: `a` to `b`, `b` to the thread.
struct partie {
    static constexpr int tours = 1000;
    contexte_execution fil;
    std::unique_ptr<contexte_execution> a;
    std::unique_ptr<contexte_execution> b;
    std::vector<std::string> ecarts;
};

void joueur_a(void* p) {
    auto& partie_ = *static_cast<partie*>(p);
    for (int tour = 0; tour < partie::tours; ++tour) {
        if (!garde_ses_valeurs(*partie_.a, *partie_.b, 2 * tour + 1)) {
            partie_.ecarts.push_back("a au tour " + std::to_string(tour));
        }
    }
    contexte_execution::quitter(*partie_.a, *partie_.b);
}

void joueur_b(void* p) {
    auto& partie_ = *static_cast<partie*>(p);
    for (int tour = 0; tour < partie::tours; ++tour) {
        if (!garde_ses_valeurs(*partie_.b, *partie_.a, -2 * tour - 2)) {
            partie_.ecarts.push_back("b au tour " + std::to_string(tour));
        }
    }
    contexte_execution::quitter(*partie_.b, partie_.fil);
}

TEST(contexte_execution_test, les_registres_preserves_et_la_pile_survivent_a_chaque_passage) {
    partie p;
    p.a = std::make_unique<contexte_execution>(&joueur_a, &p);
    p.b = std::make_unique<contexte_execution>(&joueur_b, &p);
    // The thread holds values of its own across the whole game.
    EXPECT_TRUE(garde_ses_valeurs(p.fil, *p.a, 7));
    EXPECT_EQ(p.ecarts, std::vector<std::string>{});
}

// A program deep in a recursion gives the baton away at several depths and gets it back there;
// every frame finds its own bytes on the way up.
struct plongee {
    static constexpr int profondeur = 10000;
    static constexpr int palier = 1000;  // gives the baton away every this many frames
    contexte_execution fil;
    std::unique_ptr<contexte_execution> programme;
    int paliers = 0;
    long somme = 0;
};

[[gnu::noinline]] long descendre(plongee& p, int niveau) {
    unsigned char octets[64];
    std::memset(octets, niveau & 0xff, sizeof octets);
    if (niveau % plongee::palier == 0) {
        ++p.paliers;
        contexte_execution::passer(*p.programme, p.fil);
    }
    const long dessous = niveau < plongee::profondeur ? descendre(p, niveau + 1) : 0;
    for (unsigned char octet : octets) {
        if (octet != (niveau & 0xff)) {
            return -1'000'000'000;
        }
    }
    return dessous + niveau;
}

void plongeur(void* p) {
    auto& plongee_ = *static_cast<plongee*>(p);
    plongee_.somme = descendre(plongee_, 1);
    contexte_execution::quitter(*plongee_.programme, plongee_.fil);
}

TEST(contexte_execution_test, une_recursion_profonde_passe_la_main_a_plusieurs_profondeurs_et_remonte_intacte) {
    plongee p;
    p.programme = std::make_unique<contexte_execution>(&plongeur, &p);
    for (int passage = 0; passage <= plongee::profondeur / plongee::palier; ++passage) {
        contexte_execution::passer(p.fil, *p.programme);
    }
    EXPECT_EQ(p.paliers, plongee::profondeur / plongee::palier);
    long attendue = 0;
    for (long niveau = 1; niveau <= plongee::profondeur; ++niveau) {
        attendue += niveau;
    }
    EXPECT_EQ(p.somme, attendue);
}

// A program that leaves for good into one that has never run, which stops half-way and is thrown
// away, several times over, each stack mapped where the other one was: a fresh stack finds the
// place clean, whatever the frames left there before.
struct relais {
    contexte_execution fil;
    std::unique_ptr<contexte_execution> premier;
    std::unique_ptr<contexte_execution> second;
    std::string passe;
};

[[gnu::noinline]] void noter(std::string& passe, const char* tampon) { passe += tampon[0]; }

void premier_relayeur(void* p) {
    auto& r = *static_cast<relais*>(p);
    char tampon[4000];
    std::memset(tampon, 'p', sizeof tampon);
    noter(r.passe, tampon);
    contexte_execution::quitter(*r.premier, *r.second);
}

void second_relayeur(void* p) {
    auto& r = *static_cast<relais*>(p);
    char tampon[300];
    std::memset(tampon, 's', sizeof tampon);
    noter(r.passe, tampon);
    contexte_execution::passer(*r.second, r.fil);  // never resumed
    std::abort();
}

TEST(contexte_execution_test, un_programme_qui_part_pour_de_bon_lance_un_programme_neuf_a_une_place_propre) {
    relais r;
    for (int fois = 0; fois < 4; ++fois) {
        if (fois % 2 == 0) {
            r.premier = std::make_unique<contexte_execution>(&premier_relayeur, &r);
            r.second = std::make_unique<contexte_execution>(&second_relayeur, &r);
        } else {
            r.second = std::make_unique<contexte_execution>(&second_relayeur, &r);
            r.premier = std::make_unique<contexte_execution>(&premier_relayeur, &r);
        }
        contexte_execution::passer(r.fil, *r.premier);
        r.premier.reset();
        r.second.reset();
    }
    EXPECT_EQ(r.passe, "psps" "psps");
}

}  // namespace
