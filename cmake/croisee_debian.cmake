# What both cross toolchains share: Debian's cross compilers for `quento_triplet`, its libraries
# and headers under /usr/<triplet>, and qemu's user-mode emulator, when installed, to run what
# is built (test discovery, ctest).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${quento_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${quento_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${quento_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A 32-bit glibc counts time in 32 bits unless asked: the programs would write 1901 to the clock
# chip after 19 January 2038. (Kernels since 5.1 have the 64-bit calls; glibc falls back on older.)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL arm)
    set(quento_temps_64 "-D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64")
endif()
set(CMAKE_C_FLAGS_INIT "${quento_temps_64}")
set(CMAKE_CXX_FLAGS_INIT "${quento_temps_64}")

find_program(quento_qemu ${quento_qemu_nom})
if(quento_qemu)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${quento_qemu} -L /usr/${quento_triplet})
endif()
