# A build for another machine compiles and links against its system root alone
# (debian-sysroot.cmake): the cross toolchain's older headers and C library must never come in its
# place. The toolchain names the root in its initial flags, where a user may add flags of their
# own, which a distribution's build does; flags that replace them, or that name another folder
# first, would take the toolchain's copy without a word. So every link of verstamp is judged by
# what it took (sysroot-link.cmake), with the flags of this configuration, written here a word a
# line.
set(flags_file "${PROJECT_BINARY_DIR}/CMakeFiles/verstamp-flags.txt")
string(REPLACE ";" "\n" words "${verstamp_flags}")
file(WRITE "${flags_file}" "${words}\n")
add_custom_command(
    TARGET verstamp POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:verstamp>"
            "-DMAP=$<TARGET_FILE_DIR:verstamp>/verstamp.map" "-DROOT=${VERSTAMP_SYSROOT}"
            "-DBINARY_DIR=${PROJECT_BINARY_DIR}" "-DCOMPILER=${CMAKE_CXX_COMPILER}"
            "-DFLAGS=${flags_file}" "-DCOMPILE_FLAGS=${CMAKE_CXX_FLAGS_INIT}"
            "-DLINK_FLAGS=${CMAKE_EXE_LINKER_FLAGS_INIT}"
            -P "${CMAKE_CURRENT_LIST_DIR}/sysroot-link.cmake"
    VERBATIM
)

