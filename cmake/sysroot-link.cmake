# The guard of a build for another machine, included by link-record.cmake once the record is
# written: each file that the link read from outside the build, and each header, is the system
# root's (headers may be the source's or the build's own too), or the program goes and the build
# stops naming the file and what brought it.

# What may have brought a file, each as "WHAT\nFOLDER": the flags that name a folder, CMake's
# standard include folders, and the environment's search paths. A relative folder is the link's
# folder's, where the compiles run too.
set(sources "")
set(previous "")
foreach(word IN LISTS FLAGS)
    if(previous MATCHES "^-(L|B|I|isystem|idirafter|iquote)$")
        list(APPEND sources "The flag \"${previous} ${word}\"\n${word}")
    elseif(word MATCHES "^(-Wl,)?-(L|B|I|isystem|idirafter|iquote)([^=].*)$")
        list(APPEND sources "The flag \"${word}\"\n${CMAKE_MATCH_3}")
    endif()
    set(previous "${word}")
endforeach()
foreach(folder IN LISTS STANDARD_INCLUDE)
    list(APPEND sources "CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES (${folder})\n${folder}")
endforeach()
foreach(variable CPATH CPLUS_INCLUDE_PATH C_INCLUDE_PATH LIBRARY_PATH COMPILER_PATH GCC_EXEC_PREFIX)
    string(REPLACE ":" ";" folders "$ENV{${variable}}")
    foreach(folder IN LISTS folders)
        list(APPEND sources "The environment's ${variable} (${folder})\n${folder}")
    endforeach()
endforeach()

# Stops saying that FILE came from outside the root, and what brought it: TOOLCHAIN's words (a
# KIND of flags) missing from the flags, which replaced them, or a source that names its folder.
function(refuse file toolchain kind)
    separate_arguments(words UNIX_COMMAND "${toolchain}")
    string(STRIP "${toolchain}" toolchain)
    set(named "")
    foreach(word IN LISTS words)
        if(NOT word IN_LIST FLAGS)
            set(named " This configuration's ${kind} flags do not hold the toolchain's, which name "
                      "the root's: begin them with the toolchain's, and add yours after them:\n"
                      "  ${toolchain}\n")
            break()
        endif()
    endforeach()
    foreach(source IN LISTS sources)
        string(REGEX REPLACE "\n.*" "" what "${source}")
        string(REGEX REPLACE "^[^\n]*\n" "" folder "${source}")
        cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${LINK_DIR}")
        get_filename_component(folder "${folder}" REALPATH)
        string(FIND "${file}" "${folder}/" under)
        if(under EQUAL 0)
            string(APPEND named " ${what} brings it: leave it out.")
            break()
        endif()
    endforeach()
    if(named STREQUAL "")
        set(named " Nothing here names its folder: look among the compiler's and linker's flags, "
                  "CPATH and its kin in the environment, and CMake's toolchain variables.")
    endif()
    file(REMOVE "${PROGRAM}" "${MAP}" "${RECORD}" ${OBJECTS})
    message(FATAL_ERROR "${PROGRAM} was built with ${file}, from outside the system root ${ROOT}, "
                        "which holds the headers, C library and GCC runtime that Debian serves the "
                        "machine. The program is removed, and its objects.${named}")
endfunction()

get_filename_component(real_source "${SOURCE_DIR}" REALPATH)
foreach(input IN LISTS LINK_HELD LINK_START_UP LINK_SHARED)
    get_filename_component(input "${input}" REALPATH)
    string(FIND "${input}" "${real_root}/" in_root)
    if(NOT in_root EQUAL 0)
        refuse("${input}" "${TOOLCHAIN_LINK}" linker)
    endif()
endforeach()
foreach(header IN LISTS LINK_HEADERS)
    string(FIND "${header}" "${real_root}/" in_root)
    string(FIND "${header}" "${real_build}/" in_build)
    string(FIND "${header}" "${real_source}/" in_source)
    if(NOT in_root EQUAL 0 AND NOT in_build EQUAL 0 AND NOT in_source EQUAL 0)
        refuse("${header}" "${TOOLCHAIN_COMPILE}" compiler)
    endif()
endforeach()
