// Where the back end looks for the kernel's device and system trees.
//
// On a board this is "/". Test code points it at a prepared directory tree so that the device
// lookups can be tried on a machine without the Pi's devices; the program itself has no way to
// change it.
#pragma once

#include <filesystem>
#include <string_view>

// The absolute path `chemin` ("/dev/i2c-1") as seen under the current root.
std::filesystem::path chemin_sous_racine(std::string_view chemin);

// Test seam: the root under which the next lookups are made.
void changer_racine(std::filesystem::path racine);
