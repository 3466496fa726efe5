# Cross-compiles verstamp for another Linux machine with one of Debian's cross toolchains, and runs
# what it builds under qemu. Only the presets name the machine (docs/building.md says what another
# one takes); the configure preset sets:
#   VERSTAMP_TARGET_TRIPLE     the toolchain's prefix, as Debian names it: arm-linux-gnueabihf
#   VERSTAMP_TARGET_PROCESSOR  the machine as `uname -m` shows it there: armv7l
#   VERSTAMP_QEMU              qemu's user-mode emulator for it: qemu-arm
#   VERSTAMP_QEMU_CPU          optional: the processor qemu runs the tests as, where the machine's
#                              oldest differs from qemu's default: arm1176
#   VERSTAMP_UNPUBLISHED_ON    optional: the system (ID-VERSION_ID) whose Debian publishes no
#                              packages for the machine (cmake/debian-sysroot.cmake)
set(machine_variables VERSTAMP_TARGET_TRIPLE VERSTAMP_TARGET_PROCESSOR VERSTAMP_QEMU)
foreach(variable IN LISTS machine_variables)
    if(NOT ${variable})
        message(FATAL_ERROR "${variable} is not set: build for another machine through its preset")
    endif()
endforeach()
# The checks that CMake compiles on the side read this file again, and see only what is named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ${machine_variables} VERSTAMP_QEMU_CPU
     VERSTAMP_SYSROOT)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR "${VERSTAMP_TARGET_PROCESSOR}")
set(CMAKE_C_COMPILER "${VERSTAMP_TARGET_TRIPLE}-gcc")
set(CMAKE_CXX_COMPILER "${VERSTAMP_TARGET_TRIPLE}-g++")

# Every program is linked statically, the tests too, so that they hold the very C library the
# program does, and qemu runs them with nothing to load.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# The program's C library, GCC runtime and headers come from VERSTAMP_SYSROOT, which configure
# made before it reads this (cmake/debian-sysroot.cmake), or, where that is empty, the toolchain's.
execute_process(COMMAND "${CMAKE_C_COMPILER}" -dumpversion
                OUTPUT_VARIABLE gcc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(VERSTAMP_SYSROOT)
    # The compiler searches its own headers and start-up files before any system root's, so the
    # root's are named instead: headers in its search order, as "=" paths; start-up objects by -B.
    set(triple "${VERSTAMP_TARGET_TRIPLE}")
    set(CMAKE_SYSROOT "${VERSTAMP_SYSROOT}")
    set(CMAKE_CXX_FLAGS_INIT "-nostdinc")
    foreach(folder /usr/include/c++/${gcc} /usr/include/${triple}/c++/${gcc}
            /usr/include/c++/${gcc}/backward)
        string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem =${folder}")
    endforeach()
    set(CMAKE_C_FLAGS_INIT "-nostdinc")
    foreach(folder /usr/lib/gcc/${triple}/${gcc}/include /usr/include/${triple} /usr/include)
        string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem =${folder}")
        string(APPEND CMAKE_C_FLAGS_INIT " -isystem =${folder}")
    endforeach()
    # The flags are a shell's words: a folder's name is quoted, whatever it holds.
    foreach(folder /usr/lib/gcc/${triple}/${gcc} /usr/lib/${triple})
        string(REPLACE "'" "'\\''" quoted "${VERSTAMP_SYSROOT}${folder}/")
        string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -B '${quoted}' -L=${folder}")
    endforeach()
    # CMake 3.27 and later have GNU ld list what it read, for Make and Ninja to relink on a change,
    # unescaped: the root's paths, in a build folder named with blanks, would break the rules. A
    # root made again is dated then, which compiles every object, and so links every program, again
    # (debian-sysroot.cmake).
    set(CMAKE_LINK_DEPENDS_USE_LINKER OFF)
endif()

# CTest runs each program through this; CMake 3.25 reads it only from here. Debian 13's qemu-user
# names it so; Debian 12's qemu-user-static, and later ones' compatibility links, add "-static".
find_program(VERSTAMP_QEMU_PROGRAM NAMES "${VERSTAMP_QEMU}" "${VERSTAMP_QEMU}-static" REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${VERSTAMP_QEMU_PROGRAM}")
if(VERSTAMP_QEMU_CPU)
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu "${VERSTAMP_QEMU_CPU}")
endif()
