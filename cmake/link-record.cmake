# What one link of verstamp read, in one record (verstamp-record.cmake beside the program) that
# the system root's guard and the statements read: nothing else parses the map. Included, it has
# each link write its map afresh and be read after; run as a script, it reads one link:
#   cmake -DFACTS=.../verstamp-link-CONFIG.cmake -P link-record.cmake
if(NOT CMAKE_SCRIPT_MODE_FILE)
    # The map by a name relative to the link's folder: -Wl, splits its words at commas, common in a
    # folder's name. A multi-configuration generator links each configuration in a folder of its own.
    get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    set(config_dir "")
    set(ninja "")
    if(multi_config)
        set(config_dir "$<CONFIG>/")
    endif()
    if(CMAKE_GENERATOR MATCHES "^Ninja")
        # Ninja keeps the compiler's dependency files in its own log, and deletes them.
        set(ninja "${CMAKE_MAKE_PROGRAM}")
        if(multi_config)
            list(APPEND ninja -f "build-$<CONFIG>.ninja")
        endif()
    endif()
    target_link_options(verstamp PRIVATE "LINKER:-Map=${config_dir}verstamp.map")
    set(facts "${PROJECT_BINARY_DIR}/CMakeFiles/verstamp-link-$<CONFIG>.cmake")
    file(GENERATE OUTPUT "${facts}" CONTENT "set(PROGRAM [==[$<TARGET_FILE:verstamp>]==])
set(LINK_DIR [==[${PROJECT_BINARY_DIR}]==])
set(MAP [==[$<TARGET_FILE_DIR:verstamp>/verstamp.map]==])
set(RECORD [==[$<TARGET_FILE_DIR:verstamp>/verstamp-record.cmake]==])
set(ROOT [==[${VERSTAMP_SYSROOT}]==])
set(OBJECTS [==[$<TARGET_OBJECTS:verstamp>;$<TARGET_OBJECTS:verstamp_core>]==])
set(NINJA [==[${ninja}]==])
set(WINDOWS [==[${WIN32}]==])
set(READELF [==[${CMAKE_READELF}]==])
set(OBJDUMP [==[${CMAKE_OBJDUMP}]==])
")
    # An earlier link's map or record can't stand for this one's: a -Map later among the flags
    # would leave them in place.
    add_custom_command(TARGET verstamp PRE_LINK
        COMMAND "${CMAKE_COMMAND}" -E rm -f "$<TARGET_FILE_DIR:verstamp>/verstamp.map"
                "$<TARGET_FILE_DIR:verstamp>/verstamp-record.cmake"
        VERBATIM)
    add_custom_command(TARGET verstamp POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DFACTS=${facts}" -P "${CMAKE_CURRENT_LIST_FILE}"
        VERBATIM)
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

# A path as the link or a compile named it, relative to the folder they run in, made absolute.
function(absolute path out)
    cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${LINK_DIR}")
    set(${out} "${path}" PARENT_SCOPE)
endfunction()
get_filename_component(real_build "${LINK_DIR}" REALPATH)
get_filename_component(real_root "${ROOT}" REALPATH)

if(NOT EXISTS "${MAP}")
    unread("this link wrote no map at ${MAP}, which this build reads: a -Map later among the "
           "linker's flags or CMAKE_CXX_STANDARD_LIBRARIES took its place; leave that out")
endif()
# GNU ld's map: every file it read on a LOAD line, whole, and each archive member it took on a line
# of its own that opens with the archive's name as the LOAD line spells it.
file(READ "${MAP}" map)
string(FIND "${map}" "\nMemory Configuration\n" end)
string(SUBSTRING "${map}" 0 ${end} members)
string(REGEX MATCHALL "\nLOAD [^\n]+" loaded "${map}")
if(end EQUAL -1 OR NOT loaded)
    unread("${MAP} is no map of GNU ld's, which this reads: link with GNU ld")
endif()
# Each file in its role: an archive's members the program holds; an object from outside the build
# is start-up code; a shared library is loaded at run time. The build's own, the system root
# aside, and link-time optimisation's temporary objects (*.ltrans.o, *.lto.o), which are its code
# and gone by now, are none of these.
set(LINK_HELD "")
set(LINK_START_UP "")
set(LINK_SHARED "")
foreach(line IN LISTS loaded)
    string(SUBSTRING "${line}" 6 -1 named)
    if(named STREQUAL "linker stubs" OR named MATCHES "\\.ltrans[0-9]*\\.ltrans\\.o$|\\.lto\\.o$")
        continue() # ld's own, or the program's code
    endif()
    absolute("${named}" input)
    get_filename_component(real "${input}" REALPATH)
    if(NOT EXISTS "${real}")
        unread("the linker read ${named}, which is gone")
    endif()
    string(FIND "${real}/" "${real_build}/" in_build)
    string(FIND "${real}/" "${real_root}/" in_root)
    if(in_build EQUAL 0 AND (ROOT STREQUAL "" OR NOT in_root EQUAL 0))
        continue()
    endif()
    string(FIND "${members}" "\n${named}(" taken)
    if(named MATCHES "\\.a$" AND NOT taken EQUAL -1)
        list(APPEND LINK_HELD "${input}")
    elseif(named MATCHES "\\.o$")
        list(APPEND LINK_START_UP "${input}")
    elseif(named MATCHES "\\.so(\\.[0-9]+)*$")
        list(APPEND LINK_SHARED "${input}")
    endif() # an archive counts only for the members taken from it
endforeach()

# The headers, from the compiler's own dependency records of the program's objects: the .d file
# beside each object, or Ninja's log of them.
set(LINK_HEADERS "")
foreach(object IN LISTS OBJECTS)
    if(EXISTS "${object}.d")
        file(READ "${object}.d" deps)
        string(REGEX REPLACE "^[^ \n:]+:" "" deps "${deps}")
        string(REPLACE "\\\n" "" deps "${deps}")
        string(REPLACE "\\ " "\t" deps "${deps}")
        string(REPLACE "\\#" "#" deps "${deps}")
        string(REPLACE "$$" "$" deps "${deps}")
        string(REGEX REPLACE "[ \n]+" ";" deps "${deps}")
        string(REPLACE "\t" " " deps "${deps}")
    elseif(NINJA)
        file(RELATIVE_PATH relative "${LINK_DIR}" "${object}")
        cmake_path(NORMAL_PATH relative)
        execute_process(COMMAND ${NINJA} -t deps "${relative}" WORKING_DIRECTORY "${LINK_DIR}"
                        OUTPUT_VARIABLE deps RESULT_VARIABLE failed)
        if(failed OR NOT deps MATCHES "^[^\n]*\\(VALID\\)\n")
            unread("Ninja holds no dependency record of ${object} that is not stale: ${deps}")
        endif()
        string(REGEX MATCHALL "\n    [^\n]+" deps "${deps}")
        list(TRANSFORM deps REPLACE "^\n    " "")
    else()
        unread("the compiler wrote no dependency record of ${object} (${object}.d)")
    endif()
    foreach(header IN LISTS deps)
        if(NOT header STREQUAL "")
            absolute("${header}" header)
            get_filename_component(header "${header}" REALPATH)
            list(APPEND LINK_HEADERS "${header}")
        endif()
    endforeach()
endforeach()
if(NOT LINK_HEADERS)
    unread("no dependency record names a file that the program's objects were compiled from")
endif()

# Static or not, from the program alone: an ELF program that asks for no interpreter and no shared
# library, of the executable type (-static-pie makes a shared object); a Windows one that loads
# none of MinGW's runtime DLLs, which are all named lib*.dll, as Windows' own never are.
if(WINDOWS)
    execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE facts RESULT_VARIABLE failed)
    string(REGEX MATCHALL "DLL Name: [^\n]+" loads "${facts}")
    list(TRANSFORM loads REPLACE "^DLL Name: " "")
    set(LINK_PROGRAM "a Windows program that loads ${loads}")
    list(FILTER loads INCLUDE REGEX "^lib")
else()
    execute_process(COMMAND "${READELF}" --file-header --program-headers --dynamic "${PROGRAM}"
                    OUTPUT_VARIABLE facts RESULT_VARIABLE failed)
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" loads "${facts}")
    list(TRANSFORM loads REPLACE "^.*\\[(.+)\\]$" "\\1")
    list(SORT loads)
    if(loads)
        set(LINK_PROGRAM "a dynamic program that loads ${loads}")
    elseif(facts MATCHES "\n +INTERP ")
        set(LINK_PROGRAM "a dynamic program that asks for an interpreter")
    elseif(NOT facts MATCHES "\n +Type: +EXEC ")
        set(LINK_PROGRAM "a static position-independent program (-static-pie)")
    endif()
    # A shared library linked against but never loaded is none of the program's.
    if(loads AND NOT LINK_SHARED)
        unread("the program loads ${loads}, which ${MAP} does not name")
    elseif(NOT loads)
        set(LINK_SHARED "")
    endif()
endif()
if(failed)
    unread("the program can't be read: ${facts}")
endif()
set(LINK_STATIC NO)
if(NOT DEFINED LINK_PROGRAM OR (WINDOWS AND NOT loads))
    set(LINK_STATIC YES)
    set(LINK_PROGRAM "a static program")
endif()
string(REPLACE ";" ", " LINK_PROGRAM "${LINK_PROGRAM}")

set(record "")
foreach(fact LINK_HELD LINK_START_UP LINK_SHARED LINK_HEADERS LINK_STATIC LINK_PROGRAM)
    list(REMOVE_DUPLICATES ${fact})
    list(SORT ${fact})
    string(APPEND record "set(${fact} [==[${${fact}}]==])\n")
endforeach()
file(WRITE "${RECORD}.new" "${record}")
file(RENAME "${RECORD}.new" "${RECORD}")
