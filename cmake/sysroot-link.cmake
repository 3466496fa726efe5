# Judges one link of a build for another machine (sysroot-guard.cmake says why): every archive
# member and start-up object from outside the build that the linker's map names, and every header
# that the compiler reads for <cstdio> with the same flags, which no map shows, comes from the
# system root. Otherwise the program and its map go, so that no later build passes it by, and the
# build stops naming the file, and the flag that brought it or the toolchain's that are missing.
#   cmake -DPROGRAM=... -DMAP=... -DROOT=... -DBINARY_DIR=... -DCOMPILER=... -DFLAGS=FILE
#         -DCOMPILE_FLAGS=... -DLINK_FLAGS=... -P sysroot-link.cmake
# FLAGS is a file of the configuration's flags, a word a line; COMPILE_FLAGS and LINK_FLAGS are the
# toolchain's initial ones.
cmake_policy(VERSION 3.25)
# Read whole: file(STRINGS) would break a word at a letter outside ASCII.
file(READ "${FLAGS}" flags)
string(REGEX REPLACE "\n$" "" flags "${flags}")
string(REPLACE "\n" ";" flags "${flags}")

# Stops, once the program is gone, saying that FILE came from outside the root: TOOLCHAIN's words
# (a KIND of flags) are missing from the flags, which replaced them, or a flag of the kind that
# OPTIONS name (a regular expression: "L|B") names FILE's folder or one above it.
function(refuse file toolchain kind options)
    set(why "${PROGRAM} was built with ${file}, from outside the system root ${ROOT}, which "
            "holds the headers, C library and GCC runtime that Debian serves the machine. The "
            "program is removed.")
    separate_arguments(toolchain_words UNIX_COMMAND "${toolchain}")
    string(STRIP "${toolchain}" toolchain)
    foreach(word IN LISTS toolchain_words)
        if(NOT word IN_LIST flags)
            list(APPEND why " This configuration's ${kind} flags do not hold the toolchain's, "
                            "which name the root's: begin them with the toolchain's, and add yours "
                            "after them:\n  ${toolchain}\n")
            break()
        endif()
    endforeach()
    set(previous "")
    foreach(word IN LISTS flags)
        set(folder "")
        if(previous MATCHES "^-(${options})$")
            set(folder "${word}")
            set(flag "${previous} ${word}")
        elseif(word MATCHES "^(-Wl,)?-(${options})([^=].*)$")
            set(folder "${CMAKE_MATCH_3}")
            set(flag "${word}")
        endif()
        set(previous "${word}")
        string(REGEX REPLACE "/+$" "" folder "${folder}")
        cmake_path(NORMAL_PATH folder)
        string(FIND "${file}" "${folder}/" under)
        if(NOT folder STREQUAL "" AND under EQUAL 0)
            list(APPEND why " The flag \"${flag}\" brings it: leave it out.")
            break()
        endif()
    endforeach()
    file(REMOVE "${PROGRAM}" "${MAP}")
    string(CONCAT why ${why})
    message(FATAL_ERROR "${why}")
endfunction()

# The map is GNU ld's (an archive member's path opens its line, a start-up object's follows LOAD),
# read as one text, since its lines hold brackets; a path runs to the line's end or its member's
# bracket, blanks and all.
if(EXISTS "${MAP}")
    file(READ "${MAP}" map)
endif()
string(REGEX MATCHALL "\n/[^\n(]+\\.a\\(" members "${map}")
string(REGEX MATCHALL "\nLOAD /[^\n]+" objects "${map}")
list(FILTER objects INCLUDE REGEX "\\.o$")
if(NOT members OR NOT objects)
    file(REMOVE "${PROGRAM}")
    message(FATAL_ERROR "${MAP} names no archive member or no start-up object that ${PROGRAM} was "
                        "linked with: link with GNU ld, whose map this reads")
endif()
foreach(match IN LISTS members objects)
    string(REGEX REPLACE "^\n(LOAD )?(/[^\n(]+)\\(?$" "\\2" input "${match}")
    cmake_path(NORMAL_PATH input)
    string(FIND "${input}" "${ROOT}/" in_root)
    string(FIND "${input}" "${BINARY_DIR}/" in_build)
    if(NOT in_root EQUAL 0 AND NOT in_build EQUAL 0)
        refuse("${input}" "${LINK_FLAGS}" linker "L|B")
    endif()
endforeach()

# The headers, as the compiler lists them (-H), each line dots and a path.
set(probe "${BINARY_DIR}/CMakeFiles/sysroot-probe.cpp")
file(WRITE "${probe}" "#include <cstdio>\n")
execute_process(COMMAND "${COMPILER}" "--sysroot=${ROOT}" ${flags} -H -fsyntax-only "${probe}"
                RESULT_VARIABLE failed ERROR_VARIABLE headers)
string(REGEX MATCHALL "(^|\n)\\.+ [^\n]+" found "${headers}")
if(failed OR NOT found)
    file(REMOVE "${PROGRAM}")
    message(FATAL_ERROR "The compiler names no header that #include <cstdio> reads with this "
                        "configuration's flags:\n${headers}")
endif()
foreach(header IN LISTS found)
    string(REGEX REPLACE "^\n?\\.+ " "" header "${header}")
    cmake_path(NORMAL_PATH header)
    string(FIND "${header}" "${ROOT}/" in_root)
    if(NOT in_root EQUAL 0)
        refuse("${header}" "${COMPILE_FLAGS}" compiler "I|isystem|idirafter|iquote")
    endif()
endforeach()
