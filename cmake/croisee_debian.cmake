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

find_program(quento_qemu ${quento_qemu_nom})
if(quento_qemu)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${quento_qemu} -L /usr/${quento_triplet})
endif()
