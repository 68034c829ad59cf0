# Cross build for 64-bit Raspberry Pi OS (Pi 3, 4, 5): Debian's g++-aarch64-linux-gnu.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(quento_triplet aarch64-linux-gnu)
set(quento_qemu_nom qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/croisee_debian.cmake)
