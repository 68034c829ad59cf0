// The module's UART through termios. Handles are the port's descriptor numbers.
//
// Every function returns -1 with errno set on failure; errno is EBADF for a handle that is not
// an open port.
#pragma once

#include <string_view>

namespace serie {

// The read time-out the port is given, in tenths of a second (termios VTIME): ten seconds.
inline constexpr int delai_lecture_dixiemes = 100;

int ouvrir(const char* chemin, int bauds);
int fermer(int poignee);
// The next byte, 0..255, or -1 (errno ETIMEDOUT) when none came within the read time-out.
int lire_octet(int poignee);
// Every byte of `octets`, in order, however the kernel takes them.
int ecrire(int poignee, std::string_view octets);
// Drops what was received and not read, and what was written and not yet sent.
int vider(int poignee);

// Test seam: a shorter read time-out for one open port, in tenths of a second (1..255).
int changer_delai_lecture(int poignee, int dixiemes);

}  // namespace serie
