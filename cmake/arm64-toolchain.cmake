# Cross-compiles verstamp for 64-bit ARM Linux with Debian's aarch64 toolchain, and runs what it
# builds under qemu's user-mode emulation.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(target_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${target_triple}-gcc)
set(CMAKE_CXX_COMPILER ${target_triple}-g++)

# Headers and libraries come from the aarch64 sysroot only, never from the x86-64 host.
set(CMAKE_FIND_ROOT_PATH /usr/${target_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs each program through this; CMake 3.25 reads it only from here. -L finds the loader
# and the shared libraries of the test programs, which are not linked statically, in the sysroot.
find_program(VERSTAMP_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${VERSTAMP_QEMU_AARCH64};-L;${CMAKE_FIND_ROOT_PATH}")
