#include "board/linux/temps.h"

#include <cerrno>

namespace temps {
namespace {
constexpr long nanos_par_seconde = 1'000'000'000;
constexpr long nanos_par_milli = 1'000'000;
constexpr unsigned millis_par_seconde = 1000;
}  // namespace

timespec echeance_apres(timespec depart, unsigned millisecondes) {
    timespec echeance = depart;
    echeance.tv_sec += static_cast<time_t>(millisecondes / millis_par_seconde);
    echeance.tv_nsec += static_cast<long>(millisecondes % millis_par_seconde) * nanos_par_milli;
    if (echeance.tv_nsec >= nanos_par_seconde) {
        echeance.tv_nsec -= nanos_par_seconde;
        ++echeance.tv_sec;
    }
    return echeance;
}

void pause(unsigned millisecondes) {
    timespec maintenant{};
    clock_gettime(CLOCK_MONOTONIC, &maintenant);
    const timespec echeance = echeance_apres(maintenant, millisecondes);
    // Sleeping up to an absolute time: after a signal the same call resumes the same wait,
    // where a relative sleep would drift by the time spent in the handler.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &echeance, nullptr) == EINTR) {
    }
}

unsigned millis() {
    timespec maintenant{};
    clock_gettime(CLOCK_MONOTONIC, &maintenant);
    return static_cast<unsigned>(static_cast<unsigned long long>(maintenant.tv_sec) * millis_par_seconde +
                                 static_cast<unsigned long long>(maintenant.tv_nsec / nanos_par_milli));
}

}  // namespace temps
