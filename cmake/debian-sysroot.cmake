# The system root that a build for another Linux machine compiles and links against: the packages
# that Debian serves for that machine today, unpacked into the build folder. A static program holds
# its C library for as long as a user keeps the file, and Debian's cross toolchains carry a copy of
# their own, built once for the release and never updated (Debian 12's is glibc 2.36-8, without the
# security fixes since); so each program holds the machine's own C library, GCC's runtime and C++
# library as Debian's current compiler built them, and is compiled against their headers and the
# kernel's.
#
# dpkg unpacks them into a database of their own in ROOT, so that the statements ask dpkg which
# package and version each linked file came from, as they do on the host. Nothing here needs root,
# installs into the system or runs a package's scripts: these packages have none, and dpkg stops on
# one that has (it can't enter ROOT to run it). apt must know the machine's packages, which takes
# root once: dpkg --add-architecture ARCH && apt-get update.
#
# verstamp_debian_sysroot(TRIPLE GCC ROOT), GCC being the cross compiler's version (12), leaves
# ROOT holding the packages at the versions apt serves now, unpacked again only when one of them
# has changed; a step that fails leaves no ROOT.

# One step of the unpacking, in ROOT.debs, by verstamp_debian_sysroot: a failure takes the folders
# with it and says what failed.
function(unpack_step)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${root}.debs"
                    RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(failed)
        file(REMOVE_RECURSE "${root}" "${root}.debs")
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "Debian's packages for ${architecture} can't be unpacked into "
                            "${root}: ${command} failed:\n${said}")
    endif()
endfunction()

function(verstamp_debian_sysroot triple gcc root)
    # The machine as Debian names it (arm64); GCC's runtime packages are named by its version.
    include("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/debian.cmake")
    verstamp_debian_architecture("${triple}" architecture)
    if(NOT gcc MATCHES "^[0-9]+$")
        message(FATAL_ERROR "${triple}-gcc names no GCC version (\"${gcc}\"): install ${triple}-g++")
    endif()
    # Each package as the machine's own, or else as one for every machine (Architecture: all, as
    # Debian 13's linux-libc-dev is), which apt names by :all only. One question to apt for each
    # kind: it reads every index again for each.
    set(missing libc6-dev linux-libc-dev libgcc-${gcc}-dev libstdc++-${gcc}-dev gcc-${gcc}-base)
    set(wanted "")
    foreach(qualifier "${architecture}" all)
        if(NOT missing)
            break()
        endif()
        set(asked "${missing}")
        list(TRANSFORM asked APPEND ":${qualifier}")
        execute_process(COMMAND apt-cache show --no-all-versions ${asked}
                        OUTPUT_VARIABLE shown ERROR_QUIET)
        foreach(package IN LISTS missing)
            # A package's name may hold + and ., which a regular expression escapes.
            string(REGEX REPLACE "([+.])" "\\\\\\1" name "${package}")
            if(shown MATCHES "(^|\n)Package: ${name}\n([^\n]+\n)*Version: ([^\n]+)\n([^\n]+\n)*Architecture: ${qualifier}\n")
                list(APPEND wanted "${package}:${qualifier}=${CMAKE_MATCH_3}")
                list(REMOVE_ITEM missing "${package}")
            endif()
        endforeach()
    endforeach()
    if(missing)
        list(GET missing 0 package)
        message(FATAL_ERROR "apt knows no ${package}:${architecture}. A build for ${architecture} "
            "links the C library and GCC runtime that Debian serves for that machine, not the "
            "cross toolchain's older copy, and apt must know that machine's packages first. As "
            "root: dpkg --add-architecture ${architecture} && apt-get update")
    endif()
    list(SORT wanted)

    set(show dpkg-query "--root=${root}" --show "--showformat=\${Package}:\${Architecture}=\${Version} \${db:Status-Status}\\n")
    execute_process(COMMAND ${show} OUTPUT_VARIABLE unpacked ERROR_QUIET)
    set(want_unpacked "${wanted}")
    list(TRANSFORM want_unpacked APPEND " unpacked")
    string(REPLACE ";" "\n" want_unpacked "${want_unpacked}\n")
    if(unpacked STREQUAL want_unpacked)
        return()
    endif()

    list(JOIN wanted ", " listed)
    message(STATUS "Unpacking Debian's ${listed} into ${root}")
    file(REMOVE_RECURSE "${root}" "${root}.debs")
    file(MAKE_DIRECTORY "${root}/var/lib/dpkg/info" "${root}/var/lib/dpkg/updates" "${root}.debs")
    file(TOUCH "${root}/var/lib/dpkg/status")
    # apt checks each file against the archive's signed index as it downloads it. dpkg looks for
    # the programs that scripts run (ldconfig, in /sbin) on PATH, which a user's may not name: no
    # script runs here.
    unpack_step(apt-get download ${wanted})
    file(GLOB debs "${root}.debs/*.deb")
    unpack_step(dpkg "--root=${root}" --add-architecture "${architecture}")
    unpack_step(dpkg "--root=${root}" --force-not-root --force-bad-path --unpack ${debs})
    file(REMOVE_RECURSE "${root}.debs")
    execute_process(COMMAND ${show} OUTPUT_VARIABLE unpacked ERROR_QUIET)
    if(NOT unpacked STREQUAL want_unpacked)
        file(REMOVE_RECURSE "${root}")
        message(FATAL_ERROR "dpkg unpacked into ${root}:\n${unpacked}not:\n${want_unpacked}")
    endif()
endfunction()
