// The central's scan read line by line: every advertiser the module reports between "F" and
// "X", for a bounded window, each handed to the caller as it comes.
#pragma once

#include <functional>
#include <optional>

#include "node/link/ligne_scan.h"

// How long one scan listens, in milliseconds. The module advertises every 100 ms unless told
// otherwise ("A" without a value) and scans 250 ms of every 375 ms ("F" without values): one
// second holds two and a half of its scan intervals, at least 500 ms of listening, in which a
// peer advertising at the default interval is on air five times or more.
namespace fenetre_balayage {
inline constexpr unsigned defaut_ms = 1000;
inline constexpr unsigned max_ms = 10 * 60 * 1000;  // --ecouter: ten minutes at most
}  // namespace fenetre_balayage

// Flushes the port, starts the scan and reads its lines until `voulu` accepts an advertiser or
// `fenetre_ms` has passed (by at most one read time-out when the line is silent), then stops the
// scan. A line is taken only whole: bytes cut by a read time-out, a line longer than the module
// prints, or any line not of the scan's form are dropped. The advertiser `voulu` accepted, if any.
std::optional<annonce_entendue> balayer(int serie, unsigned fenetre_ms,
                                        const std::function<bool(const annonce_entendue&)>& voulu);

// "E,0,001EC0A1B2C3\r" or "E,1,…": the connect command for the advertiser heard, with its type.
void connecter(int serie, const annonce_entendue& annonce);
