// Splitting an integer into its bits.
#pragma once

// bits[i] = (valeur >> i) & 1 for i in 0..nombre-1: least significant bit first. The shift is
// arithmetic, so past the width of an int a negative value keeps giving its sign bit.
void tobin(int valeur, int nombre, int bits[]);
