# Build for every 32-bit Raspberry Pi OS board, the Pi 1 and Zero (ARM1176JZF-S, ARMv6) included:
# Debian's armel compiler (g++-arm-linux-gnueabi), whose libraries are ARMv5TE code, asked for
# ARMv6 with the VFP unit. Debian's armhf compiler emits ARMv7, which a Pi 1 cannot run. The
# float ABI stays armel's (softfp passes floats in integer registers), so the programs are
# linked statically: the board's own armhf libraries are never loaded.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(quento_triplet arm-linux-gnueabi)
set(quento_qemu_nom qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/croisee_debian.cmake)

set(CMAKE_C_FLAGS_INIT "-march=armv6kz -mfpu=vfp -mfloat-abi=softfp")
set(CMAKE_CXX_FLAGS_INIT "-march=armv6kz -mfpu=vfp -mfloat-abi=softfp")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# What is built runs in the emulator as the Pi 1's processor would run it.
if(quento_qemu)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${quento_qemu} -cpu arm1176 -L /usr/${quento_triplet})
endif()
