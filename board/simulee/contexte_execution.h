// Where a program of a shared run executes: its own stack and, while it is not running, the
// registers it stopped with. Programs take turns on one thread by jumping from one context to
// the next; a jump costs a few dozen instructions, with no system call and no thread switch.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <ucontext.h>

class contexte_execution {
public:
    using entree = void (*)(void* argument);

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
    static void sauter(contexte_execution& de, contexte_execution& vers, bool pour_toujours);
    void arriver();

    entree debut_ = nullptr;
    void* argument_ = nullptr;
    bool demarre_ = true;  // the thread's own context is running already
    ucontext_t depart_{};  // the first jump: the entry on the fresh stack
    std::jmp_buf registres_{};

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
