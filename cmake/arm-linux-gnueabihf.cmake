# Cross build for 32-bit Raspberry Pi OS (armhf): Debian's g++-arm-linux-gnueabihf. Debian's
# armhf targets ARMv7, so the result runs on a Pi 2 and later, not on a Pi 1 or Zero (ARMv6).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(quento_triplet arm-linux-gnueabihf)
set(quento_qemu_nom qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/croisee_debian.cmake)
