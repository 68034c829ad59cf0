// The date every program writes for a script or a broker.
#pragma once

#include <cstdint>
#include <string>

// "2026-03-29T03:15:02+02:00": ISO 8601 in local time with the offset of that instant, so that
// both changes of summer time read right; `instant_us` in µs since the epoch, the second
// floored (an instant before 1970 belongs to the second before).
std::string date_iso(std::int64_t instant_us);
