// The peripheral node's program: it sends its sensor's reading to the central once, then stops
// its module. It takes no arguments.
#include "peripherique/programme_peripherique.h"

int main() { return programme_peripherique(conduite_peripherique::donnees); }
