// The board's system time as a date text, exactly as ctime writes it (24 characters and "\n"),
// in the local time zone.
#pragma once

#include <string>

std::string date_systeme();
