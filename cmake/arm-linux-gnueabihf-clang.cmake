# Cross build for 32-bit Raspberry Pi OS (armhf) with clang, on the libraries and headers of
# Debian's g++-arm-linux-gnueabihf: clang's predefined macros differ from GCC's (__ILP32__ on every
# 32-bit target, ARM code rather than Thumb-2 by default), and the stack switch is chosen on them.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(quento_triplet arm-linux-gnueabihf)
set(quento_qemu_nom qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/croisee_debian.cmake)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${quento_triplet})
set(CMAKE_CXX_COMPILER_TARGET ${quento_triplet})
