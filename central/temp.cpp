#include "central/temp.h"

std::string temp;
