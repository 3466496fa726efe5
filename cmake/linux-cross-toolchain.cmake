# Cross-compiles verstamp for another Linux machine with one of Debian's cross toolchains, and runs
# what it builds under qemu's user-mode emulation. The presets name the machine, and nothing else
# in the build does: the packages read its Debian architecture from the compiler and the binary.
# Adding one is its presets (configure, build, test, package and workflow), with its rows in the
# README and docs/building.md. The configure preset sets:
#   VERSTAMP_TARGET_TRIPLE     the toolchain's prefix, as Debian names it: arm-linux-gnueabihf
#   VERSTAMP_TARGET_PROCESSOR  the machine as `uname -m` shows it there: armv7l
#   VERSTAMP_QEMU              qemu's user-mode emulator for it: qemu-arm
#   VERSTAMP_QEMU_CPU          optional: the processor qemu runs the tests as, where the machine's
#                              oldest differs from qemu's default: arm1176
set(machine_variables VERSTAMP_TARGET_TRIPLE VERSTAMP_TARGET_PROCESSOR VERSTAMP_QEMU)
foreach(variable IN LISTS machine_variables)
    if(NOT ${variable})
        message(FATAL_ERROR "${variable} is not set: build for another machine through its preset")
    endif()
endforeach()
# The checks that CMake compiles on the side read this file again, and see only what is named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ${machine_variables} VERSTAMP_QEMU_CPU)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR "${VERSTAMP_TARGET_PROCESSOR}")
set(CMAKE_C_COMPILER "${VERSTAMP_TARGET_TRIPLE}-gcc")
set(CMAKE_CXX_COMPILER "${VERSTAMP_TARGET_TRIPLE}-g++")

# Headers and libraries come from the target's sysroot only, never from the x86-64 host.
set(CMAKE_FIND_ROOT_PATH "/usr/${VERSTAMP_TARGET_TRIPLE}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs each program through this; CMake 3.25 reads it only from here. -L finds the loader
# and the shared libraries of the test programs, which are not linked statically, in the sysroot.
# Debian 13's qemu-user installs it by that name; Debian 12's qemu-user-static, and the
# compatibility links of later ones, add "-static".
find_program(VERSTAMP_QEMU_PROGRAM NAMES "${VERSTAMP_QEMU}" "${VERSTAMP_QEMU}-static" REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${VERSTAMP_QEMU_PROGRAM};-L;${CMAKE_FIND_ROOT_PATH}")
if(VERSTAMP_QEMU_CPU)
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu "${VERSTAMP_QEMU_CPU}")
endif()
