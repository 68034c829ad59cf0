// The central node's program. It takes no arguments.
#include "central/boucle_tentatives.h"

int main() { return *boucle_tentatives(); }
