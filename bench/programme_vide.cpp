// A C++ program that does nothing but start and end, with the C++ library loaded as the
// simulation has it: what a process start costs before the simulation does anything.
#include <iostream>

int main() {
    std::cout.flush();
    return 0;
}
