// The module's UART through termios. Handles are the port's descriptor numbers.
//
// Every function returns -1 with errno set on failure; errno is EBADF for a handle that is not
// an open port.
#pragma once

#include <string_view>

namespace serie {

// The read time-out the port is given, in tenths of a second (termios VTIME): ten seconds.
inline constexpr int delai_lecture_dixiemes = 100;

// The port in raw mode, held for this process alone until it is closed. EBUSY when another
// program holds it (a second Quento program, a program with the line in exclusive mode) or when
// the line is under another discipline than the plain tty one.
int ouvrir(const char* chemin, int bauds);
int fermer(int poignee);
// The next byte, 0..255, or -1 when none came within the read time-out: errno ETIMEDOUT, or the
// error of a line that fails. -1 never comes before the time-out has passed, even on a line
// that has hung up, nor later than that for signals or a stop of the process (once it runs
// again). Bytes that came in together are taken from the kernel in one call.
int lire_octet(int poignee);
// How many bytes the port has already taken from the kernel and not given yet. poll() on the
// descriptor does not see them: a program that waits on it asks here first.
int octets_en_tampon(int poignee);
// Every byte of `octets`, in order, however the kernel takes them.
int ecrire(int poignee, std::string_view octets);
// Drops what was received and not read (the kernel's and the port's own), and what was written
// and not yet sent.
int vider(int poignee);

// Test seam: a shorter read time-out for one open port, in tenths of a second (1..255).
int changer_delai_lecture(int poignee, int dixiemes);

}  // namespace serie
