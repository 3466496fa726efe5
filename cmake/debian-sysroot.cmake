# The system root that a build for another Linux machine links: the packages Debian serves the
# machine, not the cross toolchain's copy (docs/building.md, "The C library of a cross build"),
# from apt or from the .deb files in VERSTAMP_DEBS, unpacked by dpkg into a database of their own.
# ROOT/debs keeps the files and, written last, packages.tsv: each package, architecture, version
# and SHA-256. Made before project(), so that a refusal is configure's one error. Sets
# VERSTAMP_SYSROOT to ROOT, or to "" on the system VERSTAMP_UNPUBLISHED_ON names, which publishes
# no packages for the machine: there the build links the cross toolchain's own C library.
if(DEFINED CACHE{VERSTAMP_SYSROOT})
    message(FATAL_ERROR "VERSTAMP_SYSROOT is this build's own: configure makes the system root of a "
                        "build for another machine in the build folder, of Debian's packages. "
                        "Configure without it; -DVERSTAMP_DEBS=DIR makes it from the .deb files in DIR.")
endif()
if(NOT VERSTAMP_TARGET_TRIPLE)
    return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/debian-names.cmake")

function(verstamp_debian_sysroot triple root debs)
    # The machine as Debian names it (arm64), and the GCC version that names its runtime's packages.
    verstamp_debian_architecture("${triple}" architecture)
    execute_process(COMMAND "${triple}-gcc" -dumpversion OUTPUT_VARIABLE gcc
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT gcc MATCHES "^[0-9]+$")
        message(FATAL_ERROR "${triple}-gcc names no GCC version (\"${gcc}\"): install ${triple}-g++")
    endif()
    set(missing libc6-dev linux-libc-dev libgcc-${gcc}-dev libstdc++-${gcc}-dev gcc-${gcc}-base)
    set(record "")
    set(files "")
    # Each package as the machine's own, or else as one for every machine (Architecture: all, as
    # Debian 13's linux-libc-dev is), which apt names by :all only.
    if(debs)
        # Every file in the folder whose name ends in .deb, by its name in it: the folder's own
        # name is escaped, never read as a pattern.
        string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${debs}")
        file(GLOB names RELATIVE "${debs}" "${pattern}/*.deb")
        set(unused "")
        foreach(name IN LISTS names)
            execute_process(COMMAND dpkg-deb --show "--showformat=\${Package};\${Architecture};\${Version}"
                            "${debs}/${name}" OUTPUT_VARIABLE fields RESULT_VARIABLE failed
                            ERROR_VARIABLE said)
            if(failed)
                message(FATAL_ERROR "${debs} holds ${name}, which dpkg-deb can't read as a Debian "
                                    "package:\n${said}")
            endif()
            list(POP_FRONT fields package package_architecture version)
            if(NOT package_architecture MATCHES "^(${architecture}|all)$"
               OR NOT (package IN_LIST missing OR DEFINED file_${package}))
                list(APPEND unused "${name} (${package} for ${package_architecture})")
            elseif(DEFINED file_${package})
                message(FATAL_ERROR "${debs} holds two files of ${package}: ${file_${package}} and ${name}")
            else()
                set(file_${package} "${name}")
                file(SHA256 "${debs}/${name}" sum)
                list(APPEND record "${package}\t${package_architecture}\t${version}\t${sum}")
                list(APPEND files "${name}")
                list(REMOVE_ITEM missing "${package}")
            endif()
        endforeach()
        if(unused)
            list(JOIN unused "\n  " unused)
            message(STATUS "Not taken from ${debs}, as no package of the system root:\n  ${unused}")
        endif()
    else()
        # One question to apt for each kind: it reads every index again for each.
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
                if(shown MATCHES "(^|\n)Package: ${name}\n([^\n]+\n)*Version: ([^\n]+)\n([^\n]+\n)*Architecture: ${qualifier}\n([^\n]+\n)*SHA256: ([0-9a-f]+)\n")
                    list(APPEND record "${package}\t${qualifier}\t${CMAKE_MATCH_3}\t${CMAKE_MATCH_6}")
                    list(APPEND files "${package}:${qualifier}=${CMAKE_MATCH_3}")
                    list(REMOVE_ITEM missing "${package}")
                endif()
            endforeach()
        endforeach()
    endif()
    if(missing AND debs)
        list(GET missing 0 package)
        message(FATAL_ERROR "${debs} holds no ${package} for ${architecture}, which a build for "
                            "${architecture} takes from it")
    elseif(missing)
        list(GET missing 0 package)
        verstamp_sysroot_not_made("apt knows no ${package}:${architecture}. A build for "
            "${architecture} links the C library and GCC runtime that Debian serves for that "
            "machine, not the cross toolchain's older copy, and apt must know that machine's "
            "packages first. As root: dpkg --add-architecture ${architecture} && apt-get update")
        return()
    endif()
    list(SORT record)
    string(REPLACE ";" "\n" record "${record}\n")
    set(made "")
    if(EXISTS "${root}/debs/packages.tsv")
        file(READ "${root}/debs/packages.tsv" made)
    endif()
    if(made STREQUAL record)
        return()
    endif()

    message(STATUS "Unpacking Debian's packages into ${root}:\n${record}")
    set(new "${root}.new")
    file(REMOVE_RECURSE "${new}")
    file(MAKE_DIRECTORY "${new}/var/lib/dpkg/info" "${new}/var/lib/dpkg/updates" "${new}/debs")
    file(TOUCH "${new}/var/lib/dpkg/status")
    if(debs)
        foreach(name IN LISTS files)
            file(COPY_FILE "${debs}/${name}" "${new}/debs/${name}")
        endforeach()
    else()
        execute_process(COMMAND apt-get download ${files} WORKING_DIRECTORY "${new}/debs"
                        RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
        if(failed)
            file(REMOVE_RECURSE "${new}")
            string(REGEX MATCHALL "E: [^\n]*" said "${said}")
            list(JOIN said "\n" said)
            if(said MATCHES " 404 ")
                string(PREPEND said "The archive no longer has the versions that apt's lists name: "
                                    "they are out of date. As root: apt-get update\n")
            endif()
            verstamp_sysroot_not_made("apt could not download the system root's packages:\n${said}")
            return()
        endif()
    endif()
    string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${new}")
    file(GLOB unpacked "${pattern}/debs/*.deb")
    # dpkg looks for the programs that scripts run (ldconfig, in /sbin) on PATH, which a user's may
    # not name: no script runs here.
    foreach(step "--add-architecture;${architecture}"
                 "--force-not-root;--force-bad-path;--unpack;${unpacked}")
        execute_process(COMMAND dpkg "--root=${new}" ${step}
                        RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
        if(failed)
            file(REMOVE_RECURSE "${new}")
            list(JOIN step " " step)
            message(FATAL_ERROR "Debian's packages for ${architecture} can't be unpacked into "
                                "${new}: dpkg ${step} failed:\n${said}")
        endif()
    endforeach()
    # dpkg dates each file as its package does: dated now, every object that includes one of them
    # is compiled again.
    execute_process(COMMAND find "${new}" -exec touch -h {} +)
    file(WRITE "${new}/debs/packages.tsv" "${record}")
    file(REMOVE_RECURSE "${root}")
    file(RENAME "${new}" "${root}")
endfunction()

# A root that can't be made, WHY: one made before stays, with what was built against it, and
# configure goes on with it, saying why; without one, configure stops.
function(verstamp_sysroot_not_made)
    string(CONCAT why ${ARGN})
    if(NOT EXISTS "${root}/debs/packages.tsv")
        message(FATAL_ERROR "${why}")
    endif()
    file(READ "${root}/debs/packages.tsv" made)
    message(WARNING "${why}\nThe system root ${root} stays as it was made before, of:\n${made}")
endfunction()

verstamp_os_release(id version_id)
if(VERSTAMP_UNPUBLISHED_ON AND "${id}-${version_id}" STREQUAL VERSTAMP_UNPUBLISHED_ON)
    message(STATUS "${VERSTAMP_UNPUBLISHED_ON} publishes no packages for ${VERSTAMP_TARGET_PROCESSOR}: "
                   "linking the C library of the cross toolchain, /usr/${VERSTAMP_TARGET_TRIPLE}")
    set(VERSTAMP_SYSROOT "")
else()
    set(VERSTAMP_SYSROOT "${CMAKE_BINARY_DIR}/sysroot")
    set(VERSTAMP_DEBS "" CACHE PATH "A folder of .deb files to make the system root from, with no apt")
    verstamp_debian_sysroot("${VERSTAMP_TARGET_TRIPLE}" "${VERSTAMP_SYSROOT}" "${VERSTAMP_DEBS}")
endif()
