// The central node's program. Without arguments it runs as it always has; see --aide.
#include <string>
#include <vector>

#include "central/programme_centrale.h"

int main(int argc, char** argv) { return programme_centrale(std::vector<std::string>(argv + 1, argv + argc)); }
