# Cross-compiles verstamp for another Linux machine with one of Debian's cross toolchains, and runs
# what it builds under qemu. The machine's preset sets VERSTAMP_TARGET_TRIPLE (arm-linux-gnueabihf),
# VERSTAMP_TARGET_PROCESSOR (armv7l, as `uname -m`), VERSTAMP_QEMU (qemu-arm), and where needed
# VERSTAMP_QEMU_CPU and VERSTAMP_UNPUBLISHED_ON (the ID-VERSION_ID that publishes no packages).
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

# Every program static, the tests too, so that qemu runs them with the program's own C library.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

execute_process(COMMAND "${CMAKE_C_COMPILER}" -dumpversion
                OUTPUT_VARIABLE gcc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(VERSTAMP_SYSROOT)
    # The compiler searches its own headers and start-up files before any root's: the root's are
    # named instead, in the compiler's search order.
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
    # CMake 3.27's linker-listed dependencies are unescaped, and break on a folder with blanks; a
    # root made again is dated then, which relinks every program anyway.
    set(CMAKE_LINK_DEPENDS_USE_LINKER OFF)
endif()

# CMake 3.25 reads the emulator only from here; Debian 12's qemu-user-static names it "-static".
find_program(VERSTAMP_QEMU_PROGRAM NAMES "${VERSTAMP_QEMU}" "${VERSTAMP_QEMU}-static" REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${VERSTAMP_QEMU_PROGRAM}")
if(VERSTAMP_QEMU_CPU)
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu "${VERSTAMP_QEMU_CPU}")
endif()
