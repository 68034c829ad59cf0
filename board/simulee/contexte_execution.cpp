// Jumping between programs' stacks: the fresh stack is entered once through makecontext and
// setcontext, every later jump is _setjmp and _longjmp, which keep the signal mask as it is and so
// make no system call (swapcontext would, at every jump).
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
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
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
    if (carte_ != nullptr && !garde_) {
        munmap(carte_, taille_carte_);
    }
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
    if (_setjmp(de.registres_) == 0) {
        sauter(de, vers, false);
    }
    de.arriver();
}

void contexte_execution::quitter(contexte_execution& de, contexte_execution& vers) {
    sauter(de, vers, true);
    std::abort();  // sauter() does not come back
}

void contexte_execution::sauter(contexte_execution& de, contexte_execution& vers, bool pour_toujours) {
#if defined(QUENTO_ASAN)
    provenance = &de;
    __sanitizer_start_switch_fiber(pour_toujours ? nullptr : &de.fausse_pile_, vers.bas_, vers.taille_);
#else
    (void)de;
    (void)pour_toujours;
#endif
    if (!vers.demarre_) {
        vers.demarre_ = true;
        a_demarrer = &vers;
        setcontext(&vers.depart_);
        echec_fatal("quento: program start");
    }
    _longjmp(vers.registres_, 1);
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
