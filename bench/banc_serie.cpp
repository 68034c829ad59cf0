// The Linux serial back end under load, for bench/run: receives or sends a given number of bytes
// on a port (a pseudo-terminal the bench feeds or drains), or waits once on a silent line, and
// prints on one line the CPU time it spent doing so and its peak memory, as
// "cpu_s=<seconds> octets=<bytes> rss_kio=<KiB>".
// Once the port is open it says "ouvert": opening flushes the line, so the bench feeds it only then.
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "board/board.h"

namespace {

constexpr int vitesse = 115200;

double cpu_secondes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto secondes = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return secondes(usage.ru_utime) + secondes(usage.ru_stime);
}

// The high-water mark of this process's own memory (VmHWM). getrusage's ru_maxrss would also
// count the parent's, which it inherits across exec.
long rss_kio() {
    std::ifstream etat("/proc/self/status");
    for (std::string ligne; std::getline(etat, ligne);) {
        if (ligne.starts_with("VmHWM:")) {
            return std::atol(ligne.c_str() + 6);
        }
    }
    return 0;
}

int usage() {
    std::fputs("usage: banc_serie recevoir PORT OCTETS | envoyer PORT OCTETS TAILLE | silence PORT\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    const std::string_view action = argv[1];
    const int port = serialOpen(argv[2], vitesse);
    if (port < 0) {
        std::fprintf(stderr, "banc_serie: %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }

    std::puts("ouvert");
    std::fflush(stdout);

    long long octets = 0;
    const double debut = cpu_secondes();
    if (action == "recevoir" && argc == 4) {
        const long long voulus = std::atoll(argv[3]);
        for (; octets < voulus; ++octets) {
            if (serialGetchar(port) < 0) {
                std::fprintf(stderr, "banc_serie: time-out after %lld bytes\n", octets);
                return 1;
            }
        }
    } else if (action == "envoyer" && argc == 5) {
        const long long voulus = std::atoll(argv[3]);
        const auto taille = static_cast<std::size_t>(std::atoll(argv[4]));
        const std::string morceau(taille, 'q');  // no zero byte: serialPuts stops at the first
        for (; octets < voulus; octets += static_cast<long long>(taille)) {
            serialPuts(port, morceau.c_str());
        }
    } else if (action == "silence" && argc == 3) {
        if (serialGetchar(port) >= 0) {
            std::fputs("banc_serie: the line was not silent\n", stderr);
            return 1;
        }
    } else {
        return usage();
    }
    const double cpu = cpu_secondes() - debut;
    serialClose(port);
    std::printf("cpu_s=%.6f octets=%lld rss_kio=%ld\n", cpu, octets, rss_kio());
    return 0;
}
