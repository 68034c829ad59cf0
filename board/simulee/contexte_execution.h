// Where a program of a shared run executes: its own stack and, while it is not running, the
// registers it stopped with. Programs take turns on one thread by jumping from one context to
// the next; a jump costs a few dozen instructions, with no system call and no thread switch.
#pragma once

// Where the calling convention is known here (64-bit x86, 64-bit and 32-bit ARM, on ELF), a jump
// is a switch of our own that saves only what the caller expects back. Elsewhere, or where the
// return addresses are checked against a shadow stack (x86 CET, ARM GCS), which the switch would
// upset, it is glibc's _setjmp and _longjmp. Building with -DQUENTO_CONTEXTE_PORTABLE asks for the
// latter everywhere, to test it.
// __ILP32__ is tested only beside __x86_64__ and __aarch64__, where it means 32-bit pointers on a
// 64-bit processor (x32, AArch64 ILP32), whose saved stack pointer would not fit in a pointer:
// clang defines it on every 32-bit target, 32-bit ARM included, and GCC does not.
#if !defined(QUENTO_CONTEXTE_PORTABLE) && defined(__ELF__) &&                                     \
    ((defined(__x86_64__) && !defined(__ILP32__) && !(defined(__CET__) && (__CET__ & 2))) ||      \
     (defined(__aarch64__) && !defined(__ILP32__) && !defined(__ARM_FEATURE_GCS_DEFAULT)) ||     \
     (defined(__arm__) && (defined(__thumb2__) || !defined(__thumb__))))
#define QUENTO_BASCULE_DIRECTE 1
#endif

#include <csetjmp>
#include <cstddef>
#include <ucontext.h>

class contexte_execution {
public:
    using entree = void (*)(void* argument);

    // Which jump this build makes: the switch of our own (true) or _setjmp and _longjmp. The
    // tests check it against the target, so that a target silently left on the slower path shows.
#if defined(QUENTO_BASCULE_DIRECTE)
    static constexpr bool bascule_directe = true;
#else
    static constexpr bool bascule_directe = false;
#endif

    // The calling thread's own stack: the context a run starts from and comes back to.
    contexte_execution() = default;
    // A stack of its own, on which entree(argument) starts at the first jump to it. The entry
    // never returns: it ends by leaving for good.
    contexte_execution(entree debut, void* argument);
    ~contexte_execution();
    contexte_execution(const contexte_execution&) = delete;
    contexte_execution& operator=(const contexte_execution&) = delete;

    // Leaves `de`, the running context, for `vers`; returns once some context jumps back to `de`.
    static void passer(contexte_execution& de, contexte_execution& vers);
    // Leaves `de` for good: it is never jumped to again.
    [[noreturn]] static void quitter(contexte_execution& de, contexte_execution& vers);

    // A program that will never run again but whose objects may still be pointed to from its
    // stack: the stack stays mapped for the life of the process, and the leak checker of a
    // sanitizer build looks through it as it looks through a thread's.
    void garder_pour_toujours();

private:
    static void depart();
    [[noreturn]] static void lancer(void* neuf);
    static void sauter(contexte_execution& de, contexte_execution& vers, bool pour_toujours);
    void arriver();

    entree debut_ = nullptr;
    void* argument_ = nullptr;
    bool demarre_ = true;  // the thread's own context is running already
    ucontext_t depart_{};  // the first jump: the entry on the fresh stack
#if defined(QUENTO_BASCULE_DIRECTE)
    void* pile_ = nullptr;  // its stack pointer when it stopped: its registers are saved just there
#else
    std::jmp_buf registres_{};
#endif

    // The stack: a guard page at its low end, which stops an overflow with a fault instead of
    // letting it write over a neighbour.
    void* carte_ = nullptr;  // the whole mapping, guard page included
    std::size_t taille_carte_ = 0;
    bool garde_ = false;  // kept for good: never unmapped

    // AddressSanitizer's view of the stack, in sanitizer builds: where it lies and the frames it
    // moved off it.
    const void* bas_ = nullptr;
    std::size_t taille_ = 0;
    [[maybe_unused]] void* fausse_pile_ = nullptr;  // used by sanitizer builds only
};
