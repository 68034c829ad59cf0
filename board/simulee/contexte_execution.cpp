// Jumping between programs' stacks: the fresh stack is entered once through makecontext and
// setcontext, every later jump is a switch of our own where the header says, _setjmp and _longjmp
// elsewhere.
//
// Our switch is a call that returns on another stack. The calling convention already says which
// registers a caller gets back from any call: the switch pushes those on the stack it leaves, keeps
// the stack pointer, takes the other's and pops them from there, some twenty instructions. glibc's
// _longjmp does more at every jump, none of it of use here: it walks the thread's cancellation
// clean-ups down to the target frame (a comparison of addresses that means nothing between two
// stacks) and unmangles the saved pointers, a tenth of a run without module. The compilers'
// __builtin_setjmp would cost as little, but clang refuses it on 64-bit ARM.
// Neither switch keeps the floating-point control words (rounding, exception masks): like the signal
// mask, they belong to the thread the programs share, and no program changes them.
//
// glibc's checked longjmp refuses a jump to a frame below the current one on the same stack;
// between two stacks that comparison means nothing, so the plain one is used here.
#undef _FORTIFY_SOURCE

#include "board/simulee/contexte_execution.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define QUENTO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENTO_ASAN 1
#endif
#endif

#if defined(QUENTO_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

#if defined(QUENTO_BASCULE_DIRECTE)
extern "C" {
// Pushes the callee-saved registers, writes the stack pointer to *quittee, takes rejointe as the stack
// pointer and pops the registers found there: returns where that stack last called it.
void quento_basculer(void** quittee, void* rejointe);
// Pushes and writes likewise, then calls lancer(argument) on the same stack, which never returns.
void quento_basculer_lancer(void** quittee, void (*lancer)(void*), void* argument);
}

// The registers each convention keeps across a call, and the return address: rbx, rbp, r12-r15 on
// x86-64 (the call pushed the address); x19-x29, the low halves of v8-v15 and x30 on AArch64;
// r4-r11, with VFP d8-d15, and lr on 32-bit ARM, where r12 goes along to keep the stack aligned to
// 8 bytes. lancer is called with the stack aligned as at any call.
#if defined(__x86_64__)
#define QUENTO_GARDER "pushq %rbp\n pushq %rbx\n pushq %r12\n pushq %r13\n pushq %r14\n pushq %r15\n movq %rsp, (%rdi)\n"
#define QUENTO_REPRENDRE "popq %r15\n popq %r14\n popq %r13\n popq %r12\n popq %rbx\n popq %rbp\n ret\n"
#define QUENTO_SAUTER "movq %rsi, %rsp\n"
#define QUENTO_APPELER "subq $8, %rsp\n movq %rdx, %rdi\n call *%rsi\n ud2\n"
#define QUENTO_CODE ".p2align 4\n"
#define QUENTO_DEBUT(nom) nom ":\n"
#elif defined(__aarch64__)
#define QUENTO_GARDER                                                                             \
    "sub sp, sp, #160\n stp x19, x20, [sp]\n stp x21, x22, [sp, #16]\n stp x23, x24, [sp, #32]\n" \
    "stp x25, x26, [sp, #48]\n stp x27, x28, [sp, #64]\n stp x29, x30, [sp, #80]\n"              \
    "stp d8, d9, [sp, #96]\n stp d10, d11, [sp, #112]\n stp d12, d13, [sp, #128]\n"              \
    "stp d14, d15, [sp, #144]\n mov x9, sp\n str x9, [x0]\n"
#define QUENTO_REPRENDRE                                                                      \
    "ldp x19, x20, [sp]\n ldp x21, x22, [sp, #16]\n ldp x23, x24, [sp, #32]\n"                 \
    "ldp x25, x26, [sp, #48]\n ldp x27, x28, [sp, #64]\n ldp x29, x30, [sp, #80]\n"            \
    "ldp d8, d9, [sp, #96]\n ldp d10, d11, [sp, #112]\n ldp d12, d13, [sp, #128]\n"            \
    "ldp d14, d15, [sp, #144]\n add sp, sp, #160\n ret\n"
#define QUENTO_SAUTER "mov sp, x1\n"
#define QUENTO_APPELER "mov x0, x2\n blr x1\n brk #0\n"
#define QUENTO_CODE ".p2align 2\n"
// "hint #34" is bti c: a landing pad where the processor checks branch targets, a no-op elsewhere.
#define QUENTO_DEBUT(nom) nom ":\n hint #34\n"
#else  // 32-bit ARM
#if defined(__ARM_FP)
#define QUENTO_GARDER "push {r4-r12, lr}\n vpush {d8-d15}\n mov r12, sp\n str r12, [r0]\n"
#define QUENTO_REPRENDRE "vpop {d8-d15}\n pop {r4-r12, pc}\n"
#else
#define QUENTO_GARDER "push {r4-r12, lr}\n mov r12, sp\n str r12, [r0]\n"
#define QUENTO_REPRENDRE "pop {r4-r12, pc}\n"
#endif
#define QUENTO_SAUTER "mov sp, r1\n"
#define QUENTO_APPELER "mov r0, r2\n blx r1\n bkpt #0\n"
// The same instruction set as the compiler's code around it, Thumb-2 or ARM.
#if defined(__thumb__)
#define QUENTO_CODE ".syntax unified\n .thumb\n .p2align 2\n"
#define QUENTO_DEBUT(nom) ".thumb_func\n" nom ":\n"
#else
#define QUENTO_CODE ".syntax unified\n .arm\n .p2align 2\n"
#define QUENTO_DEBUT(nom) nom ":\n"
#endif
#endif

#define QUENTO_FONCTION(nom, corps)                                                      \
    ".pushsection .text\n" QUENTO_CODE ".globl " nom "\n .hidden " nom "\n .type " nom  \
    ", %function\n" QUENTO_DEBUT(nom) corps ".size " nom ", .-" nom "\n .popsection\n"

asm(QUENTO_FONCTION("quento_basculer", QUENTO_GARDER QUENTO_SAUTER QUENTO_REPRENDRE)
        QUENTO_FONCTION("quento_basculer_lancer", QUENTO_GARDER QUENTO_APPELER));
#endif

namespace {
// As much as a thread gets from glibc by default; only the pages a program touches cost memory.
constexpr std::size_t taille_pile = 8u << 20;

// The context being started, for depart(): makecontext passes only int arguments.
thread_local contexte_execution* a_demarrer = nullptr;
#if defined(QUENTO_ASAN)
// The context the last jump came from, whose stack AddressSanitizer then tells.
thread_local contexte_execution* provenance = nullptr;
#endif

[[noreturn]] void echec_fatal(const char* quoi) {
    std::perror(quoi);
    std::abort();
}
}  // namespace

contexte_execution::contexte_execution(entree debut, void* argument)
    : debut_(debut), argument_(argument), demarre_(false) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    taille_carte_ = taille_pile + page;
    carte_ = mmap(nullptr, taille_carte_, PROT_READ | PROT_WRITE,
                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
    if (carte_ == MAP_FAILED) {
        echec_fatal("quento: program stack");
    }
    if (mprotect(carte_, page, PROT_NONE) != 0) {
        echec_fatal("quento: program stack guard");
    }
    bas_ = static_cast<char*>(carte_) + page;
    taille_ = taille_pile;

    if (getcontext(&depart_) != 0) {
        echec_fatal("quento: program context");
    }
    depart_.uc_stack.ss_sp = const_cast<void*>(bas_);
    depart_.uc_stack.ss_size = taille_;
    depart_.uc_link = nullptr;  // depart() never returns
    makecontext(&depart_, &contexte_execution::depart, 0);
}

contexte_execution::~contexte_execution() {
    if (carte_ == nullptr || garde_) {
        return;
    }
#if defined(QUENTO_ASAN) && defined(QUENTO_BASCULE_DIRECTE)
    // The frames still on the stack when it was left for the last time keep their red zones in
    // AddressSanitizer's shadow, which outlives the mapping: the next stack mapped at this address
    // would fault on them. (_longjmp's interceptor clears that part at every jump.)
    if (pile_ != nullptr) {
        __asan_unpoison_memory_region(pile_, static_cast<std::size_t>(static_cast<const char*>(bas_) + taille_ -
                                                                       static_cast<const char*>(pile_)));
    }
#endif
    munmap(carte_, taille_carte_);
}

void contexte_execution::garder_pour_toujours() {
    if (carte_ == nullptr || garde_) {
        return;
    }
    garde_ = true;
#if defined(QUENTO_ASAN)
    __lsan_register_root_region(bas_, taille_);
#endif
}

void contexte_execution::passer(contexte_execution& de, contexte_execution& vers) {
#if defined(QUENTO_BASCULE_DIRECTE)
    sauter(de, vers, false);  // returns once some context jumps back to `de`
#else
    if (_setjmp(de.registres_) == 0) {
        sauter(de, vers, false);
    }
#endif
    de.arriver();
}

void contexte_execution::quitter(contexte_execution& de, contexte_execution& vers) {
    sauter(de, vers, true);
    std::abort();  // nobody jumps back to `de`
}

void contexte_execution::sauter(contexte_execution& de, contexte_execution& vers, bool pour_toujours) {
#if defined(QUENTO_ASAN)
    provenance = &de;
    __sanitizer_start_switch_fiber(pour_toujours ? nullptr : &de.fausse_pile_, vers.bas_, vers.taille_);
#else
    (void)pour_toujours;
#endif
#if defined(QUENTO_BASCULE_DIRECTE)
    if (vers.demarre_) {
        quento_basculer(&de.pile_, vers.pile_);
    } else {
        vers.demarre_ = true;
        quento_basculer_lancer(&de.pile_, &contexte_execution::lancer, &vers);
    }
#else
    (void)de;
    if (!vers.demarre_) {
        vers.demarre_ = true;
        lancer(&vers);
    }
    _longjmp(vers.registres_, 1);
#endif
}

void contexte_execution::lancer(void* neuf) {
    a_demarrer = static_cast<contexte_execution*>(neuf);
    setcontext(&a_demarrer->depart_);
    echec_fatal("quento: program start");
}

void contexte_execution::arriver() {
#if defined(QUENTO_ASAN)
    const void* bas_precedent = nullptr;
    std::size_t taille_precedente = 0;
    __sanitizer_finish_switch_fiber(fausse_pile_, &bas_precedent, &taille_precedente);
    // The thread's own stack is known only this way: the first jump off it tells.
    if (provenance != nullptr && provenance->carte_ == nullptr) {
        provenance->bas_ = bas_precedent;
        provenance->taille_ = taille_precedente;
    }
#endif
}

void contexte_execution::depart() {
    contexte_execution* moi = a_demarrer;
    moi->arriver();
    moi->debut_(moi->argument_);
    std::abort();  // an entry leaves for good instead of returning
}
