// The central board's side of the date transfer: it sets its module up for the central role and
// gives the peer its date, taken from the board's system time.
#pragma once

// 0 once the date is sent, 1 when a device could not be opened (as the central program).
int synchronisation_centrale();
