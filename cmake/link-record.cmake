# What each link of verstamp read, in one record beside the program, verstamp-record.cmake, which
# the statements and a cross build's guard (sysroot-link.cmake) read: nothing else reads the map.
# Included, it has every link write a map of its own and be read after; as a script, it reads one:
#   cmake -DFACTS=.../verstamp-link-CONFIG.cmake -P link-record.cmake
if(NOT CMAKE_SCRIPT_MODE_FILE)
    get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    set(ninja "")
    if(CMAKE_GENERATOR MATCHES "^Ninja")
        # Ninja moves the compiler's dependency files into its own log.
        set(ninja "${CMAKE_MAKE_PROGRAM}" $<$<BOOL:${multi_config}>:-f$<SEMICOLON>build-$<CONFIG>.ninja>)
    endif()
    # Named relative to the link's folder: -Wl, splits its words at commas, common in a folder's name.
    set(map "$<$<BOOL:${multi_config}>:$<CONFIG>/>verstamp.map")
    target_link_options(verstamp PRIVATE "LINKER:-Map=${map}")
    set(facts "${PROJECT_BINARY_DIR}/CMakeFiles/verstamp-link-$<CONFIG>.cmake")
    file(GENERATE OUTPUT "${facts}" CONTENT "set(PROGRAM [==[$<TARGET_FILE:verstamp>]==])
set(RECORD [==[$<TARGET_FILE_DIR:verstamp>/verstamp-record.cmake]==])
set(MAP [==[${PROJECT_BINARY_DIR}/${map}]==])
set(LINK_DIR [==[${PROJECT_BINARY_DIR}]==])
set(SOURCE_DIR [==[${PROJECT_SOURCE_DIR}]==])
set(ROOT [==[${VERSTAMP_SYSROOT}]==])
set(OBJECTS [==[$<TARGET_OBJECTS:verstamp>;$<TARGET_OBJECTS:verstamp_core>]==])
set(NINJA [==[${ninja}]==])
set(WINDOWS [==[${WIN32}]==])
set(READELF [==[${CMAKE_READELF}]==])
set(OBJDUMP [==[${CMAKE_OBJDUMP}]==])
set(FLAGS [==[${verstamp_flags}]==])
set(STANDARD_INCLUDE [==[${CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES}]==])
set(TOOLCHAIN_COMPILE [==[${CMAKE_CXX_FLAGS_INIT}]==])
set(TOOLCHAIN_LINK [==[${CMAKE_EXE_LINKER_FLAGS_INIT}]==])
")
    # No map or record of an earlier link can stand for this one's.
    add_custom_command(TARGET verstamp PRE_LINK
        COMMAND "${CMAKE_COMMAND}" -E rm -f "${PROJECT_BINARY_DIR}/${map}"
                "$<TARGET_FILE_DIR:verstamp>/verstamp-record.cmake"
        VERBATIM)
    add_custom_command(TARGET verstamp POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DFACTS=${facts}" -P "${CMAKE_CURRENT_LIST_FILE}"
        VERBATIM)
    if(VERSTAMP_SYSROOT)
        add_custom_command(TARGET verstamp POST_BUILD
            COMMAND "${CMAKE_COMMAND}" "-DFACTS=${facts}" -P "${CMAKE_CURRENT_LIST_DIR}/sysroot-link.cmake"
            VERBATIM)
    endif()
    return()
endif()

cmake_policy(VERSION 3.25)
include("${FACTS}")
# A link that can't be read leaves no program for a later build to take.
function(unread)
    file(REMOVE "${PROGRAM}" "${MAP}")
    string(CONCAT why ${ARGN})
    message(FATAL_ERROR "${PROGRAM} is removed: ${why}")
endfunction()
get_filename_component(real_build "${LINK_DIR}" REALPATH)
get_filename_component(real_root "${ROOT}" REALPATH)

if(NOT EXISTS "${MAP}")
    unread("this link wrote no map at ${MAP}, which this build reads: a -Map later among the "
           "linker's flags or CMAKE_CXX_STANDARD_LIBRARIES took its place; leave that out")
endif()
# GNU ld's map names each file it read on a LOAD line, whole, and each archive member it took on a
# line of its own that opens with the archive's name as the LOAD line spells it.
file(READ "${MAP}" map)
string(FIND "${map}" "\nMemory Configuration\n" end)
string(SUBSTRING "${map}" 0 ${end} members)
string(REGEX MATCHALL "\nLOAD [^\n]+" loaded "${map}")
if(end EQUAL -1 OR NOT loaded)
    unread("${MAP} is no map of GNU ld's, which this reads: link with GNU ld")
endif()
# Each file from outside the build (the system root is not the build's) in its role, as named,
# relative to the link's folder: an archive's members the program holds, an object is start-up
# code, a shared library is loaded. Link-time optimisation's objects are the program's own.
set(LINK_HELD "")
set(LINK_START_UP "")
set(LINK_SHARED "")
foreach(line IN LISTS loaded)
    string(SUBSTRING "${line}" 6 -1 named)
    if(named MATCHES "^(linker stubs|dll stuff)$|\\.ltrans[0-9]*\\.ltrans\\.o$|\\.lto\\.o$")
        continue() # ld's own sections, or the program's code
    endif()
    cmake_path(ABSOLUTE_PATH named BASE_DIRECTORY "${LINK_DIR}" OUTPUT_VARIABLE input)
    get_filename_component(real "${input}" REALPATH)
    string(FIND "${real}/" "${real_build}/" in_build)
    string(FIND "${real}/" "${real_root}/" in_root)
    string(FIND "${members}" "\n${named}(" taken)
    if(NOT EXISTS "${real}")
        unread("the linker read ${named}, which is gone")
    elseif(in_build EQUAL 0 AND (ROOT STREQUAL "" OR NOT in_root EQUAL 0))
        continue()
    elseif(named MATCHES "\\.a$" AND NOT taken EQUAL -1)
        list(APPEND LINK_HELD "${input}")
    elseif(named MATCHES "\\.o$")
        list(APPEND LINK_START_UP "${input}")
    elseif(named MATCHES "\\.so(\\.[0-9]+)*$")
        list(APPEND LINK_SHARED "${input}")
    endif()
endforeach()

# The headers, resolved, from the compiler's own dependency records of the program's objects: the
# .d file beside each (make's syntax: a blank, # and $ escaped), or Ninja's log of them.
set(LINK_HEADERS "")
foreach(object IN LISTS OBJECTS)
    if(EXISTS "${object}.d")
        file(READ "${object}.d" deps)
        string(REGEX REPLACE "^[^ \n:]+:|\\\\\n" "" deps "${deps}")
        string(REPLACE "\\ " "\t" deps "${deps}")
        string(REGEX REPLACE "[ \n]+" ";" deps "${deps}")
        list(TRANSFORM deps REPLACE "\t" " ")
        list(TRANSFORM deps REPLACE "\\\\#" "#")
        list(TRANSFORM deps REPLACE "\\$\\$" "$")
    elseif(NINJA)
        file(RELATIVE_PATH object "${LINK_DIR}" "${object}")
        cmake_path(NORMAL_PATH object)
        execute_process(COMMAND ${NINJA} -t deps "${object}" WORKING_DIRECTORY "${LINK_DIR}"
                        OUTPUT_VARIABLE deps)
        if(NOT deps MATCHES "^[^\n]*\\(VALID\\)\n")
            unread("Ninja holds no dependency record of ${object} that is up to date: ${deps}")
        endif()
        string(REGEX MATCHALL "\n    [^\n]+" deps "${deps}")
        list(TRANSFORM deps REPLACE "^\n    " "")
    else()
        unread("the compiler wrote no dependency record of ${object} (${object}.d)")
    endif()
    list(FILTER deps EXCLUDE REGEX "^$")
    foreach(header IN LISTS deps)
        cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY "${LINK_DIR}")
        get_filename_component(header "${header}" REALPATH)
        list(APPEND LINK_HEADERS "${header}")
    endforeach()
endforeach()
if(NOT LINK_HEADERS)
    unread("no dependency record names a file that the program's objects were compiled from")
endif()

# Static, read from the program: an ELF executable (-static-pie makes a shared object) that asks
# for no interpreter and no shared library; a Windows program that loads none of MinGW's runtime
# DLLs, all named lib*.dll, as none of Windows' own is.
if(WINDOWS)
    execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE facts RESULT_VARIABLE failed)
    string(REGEX MATCHALL "DLL Name: lib[^\n]+" loads "${facts}")
else()
    execute_process(COMMAND "${READELF}" --file-header --program-headers --dynamic "${PROGRAM}"
                    OUTPUT_VARIABLE facts RESULT_VARIABLE failed)
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" loads "${facts}")
    # A shared library linked against but never loaded is none of the program's.
    if(loads AND NOT LINK_SHARED)
        unread("the program loads shared libraries that ${MAP} does not name")
    elseif(NOT loads)
        set(LINK_SHARED "")
    endif()
endif()
list(TRANSFORM loads REPLACE "^DLL Name: |^.*\\[|\\]$" "")
list(SORT loads)
string(REPLACE ";" ", " loads "${loads}")
if(failed)
    unread("the program can't be read: ${facts}")
elseif(loads)
    set(LINK_PROGRAM "a dynamic program that loads ${loads}")
elseif(facts MATCHES "\n +INTERP ")
    set(LINK_PROGRAM "a dynamic program that asks for an interpreter")
elseif(NOT WINDOWS AND NOT facts MATCHES "\n +Type: +EXEC ")
    set(LINK_PROGRAM "a static position-independent program (-static-pie)")
else()
    set(LINK_PROGRAM "a static program")
endif()
string(COMPARE EQUAL "${LINK_PROGRAM}" "a static program" LINK_STATIC)

set(record "")
foreach(fact LINK_HELD LINK_START_UP LINK_SHARED LINK_HEADERS LINK_STATIC LINK_PROGRAM)
    list(REMOVE_DUPLICATES ${fact})
    list(SORT ${fact})
    string(APPEND record "set(${fact} [==[${${fact}}]==])\n")
endforeach()
file(WRITE "${RECORD}.new" "${record}")
file(RENAME "${RECORD}.new" "${RECORD}")
