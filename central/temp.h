// The date text of the current attempt, exactly as ctime wrote it (24 characters and "\n").
#pragma once

#include <string>

extern std::string temp;
