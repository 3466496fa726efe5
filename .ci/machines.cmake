# Prints the presets of the Linux machines that verstamp is cross-built for, one a line: every
# configure preset that inherits linux-cross. The presets are the one place a machine is named.
#   cmake -P .ci/machines.cmake
file(READ "${CMAKE_CURRENT_LIST_DIR}/../CMakePresets.json" presets)
string(JSON count LENGTH "${presets}" configurePresets)
math(EXPR last "${count} - 1")
foreach(at RANGE ${last})
    string(JSON name GET "${presets}" configurePresets ${at} name)
    string(JSON inherits ERROR_VARIABLE none GET "${presets}" configurePresets ${at} inherits)
    if(inherits STREQUAL "linux-cross")
        execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${name}")
    endif()
endforeach()
