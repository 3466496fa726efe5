# A build for another machine compiles and links against its system root alone
# (debian-sysroot.cmake), never the cross toolchain's older headers and C library. A user may add
# flags and settings of their own, which a distribution's build does, and some would bring the
# toolchain's copy without a word: so after every link of verstamp, sysroot-link.cmake judges the
# link's record (link-record.cmake). It names what may have brought a file: the configuration's
# flags, a word a line, and CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES.
set(flags_file "${PROJECT_BINARY_DIR}/CMakeFiles/verstamp-flags.txt")
string(REPLACE ";" "\n" words "${verstamp_flags}")
string(REPLACE ";" "\n" folders "${CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES}")
file(WRITE "${flags_file}" "${words}\n")
file(WRITE "${flags_file}.include" "${folders}\n")
add_custom_command(
    TARGET verstamp POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DFACTS=${PROJECT_BINARY_DIR}/CMakeFiles/verstamp-link-$<CONFIG>.cmake"
            "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DFLAGS=${flags_file}"
            "-DCOMPILE_FLAGS=${CMAKE_CXX_FLAGS_INIT}" "-DLINK_FLAGS=${CMAKE_EXE_LINKER_FLAGS_INIT}"
            -P "${CMAKE_CURRENT_LIST_DIR}/sysroot-link.cmake"
    VERBATIM
)
