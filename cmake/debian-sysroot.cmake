# The system root that a build for another Linux machine compiles and links against, made before
# project() so that a refusal is configure's one error: the packages that Debian serves for that
# machine, unpacked into the build folder. A static program holds its C library for as long as a
# user keeps the file, and Debian's cross toolchains carry a copy of their own, built once for the
# release and never updated (Debian 12's is glibc 2.36-8, without the security fixes since); so
# each program holds the machine's own C library, GCC's runtime and C++ library as Debian's
# current compiler built them, and is compiled against their headers and the kernel's.
#
# The packages come from apt, which checks each against the archive's signed index, at the
# versions it serves now; or, with -DVERSTAMP_DEBS=DIR, from the .deb files in DIR, one for each
# package, with no apt and no network, as a release is rebuilt from its record. dpkg unpacks them
# into a database of their own, so that the statements ask dpkg which package and version each
# linked file came from, as they do on the host; nothing here needs root, installs into the system
# or runs a package's scripts (these packages have none, and dpkg stops on one that has). ROOT/debs
# keeps the files, and ROOT/debs/packages.tsv, written last, the record: each package, its
# architecture, version and the SHA-256 of its .deb. A root is made aside and takes ROOT's place
# only once whole, and only when the record changes; every program links against the record too,
# so that a root made again relinks them all.
#
# Sets VERSTAMP_SYSROOT to ROOT, or to "" where the preset names this system in
# VERSTAMP_UNPUBLISHED_ON (ID-VERSION_ID of /etc/os-release): its Debian publishes no packages for
# the machine, and the build links the cross toolchain's own C library.
include("${CMAKE_CURRENT_LIST_DIR}/debian.cmake")

function(verstamp_debian_sysroot triple root debs)
    # The machine as Debian names it (arm64); GCC's runtime packages are named by its version.
    verstamp_debian_architecture("${triple}" architecture)
    execute_process(COMMAND "${triple}-gcc" -dumpversion OUTPUT_VARIABLE gcc
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT gcc MATCHES "^[0-9]+$")
        message(FATAL_ERROR "${triple}-gcc names no GCC version (\"${gcc}\"): install ${triple}-g++")
    endif()
    set(missing libc6-dev linux-libc-dev libgcc-${gcc}-dev libstdc++-${gcc}-dev gcc-${gcc}-base)
    set(record "")
    set(files "")
    if(debs)
        # Each package from the one file in DEBS that is the machine's, or every machine's.
        file(GLOB candidates "${debs}/*.deb")
        foreach(file IN LISTS candidates)
            execute_process(COMMAND dpkg-deb --show "--showformat=\${Package};\${Architecture};\${Version}"
                            "${file}" OUTPUT_VARIABLE fields ERROR_QUIET)
            list(POP_FRONT fields package package_architecture version)
            if(NOT package IN_LIST missing OR NOT package_architecture MATCHES "^(${architecture}|all)$")
                continue()
            elseif(DEFINED file_${package})
                message(FATAL_ERROR "${debs} holds two files of ${package}: ${file_${package}} and ${file}")
            endif()
            set(file_${package} "${file}")
            file(SHA256 "${file}" sum)
            list(APPEND record "${package}\t${package_architecture}\t${version}\t${sum}")
            list(APPEND files "${file}")
        endforeach()
        foreach(package IN LISTS missing)
            if(NOT DEFINED file_${package})
                list(JOIN missing ", " wanted)
                message(FATAL_ERROR "${debs} holds no ${package} for ${architecture}: a build for "
                                    "${architecture} takes each of ${wanted} from it")
            endif()
        endforeach()
    else()
        # Each package as the machine's own, or else as one for every machine (Architecture: all,
        # as Debian 13's linux-libc-dev is), which apt names by :all only. One question to apt for
        # each kind: it reads every index again for each.
        foreach(qualifier "${architecture}" all)
            if(NOT missing)
                break()
            endif()
            set(asked "${missing}")
            list(TRANSFORM asked APPEND ":${qualifier}")
            execute_process(COMMAND apt-cache show --no-all-versions ${asked}
                            OUTPUT_VARIABLE shown ERROR_QUIET)
            foreach(package IN LISTS asked)
                string(REGEX REPLACE ":[^:]*$" "" package "${package}")
                # A package's name may hold + and ., which a regular expression escapes.
                string(REGEX REPLACE "([+.])" "\\\\\\1" name "${package}")
                if(shown MATCHES "(^|\n)Package: ${name}\n([^\n]+\n)*Version: ([^\n]+)\n([^\n]+\n)*Architecture: ${qualifier}\n([^\n]+\n)*SHA256: ([0-9a-f]+)\n")
                    list(APPEND record "${package}\t${qualifier}\t${CMAKE_MATCH_3}\t${CMAKE_MATCH_6}")
                    list(APPEND files "${package}:${qualifier}=${CMAKE_MATCH_3}")
                    list(REMOVE_ITEM missing "${package}")
                endif()
            endforeach()
        endforeach()
        if(missing)
            list(GET missing 0 package)
            verstamp_sysroot_not_made("apt knows no ${package}:${architecture}. A build for "
                "${architecture} links the C library and GCC runtime that Debian serves for that "
                "machine, not the cross toolchain's older copy, and apt must know that machine's "
                "packages first. As root: dpkg --add-architecture ${architecture} && apt-get update")
            return()
        endif()
    endif()
    list(SORT record)
    string(REPLACE ";" "\n" record "${record}\n")
    if(EXISTS "${root}/debs/packages.tsv")
        file(READ "${root}/debs/packages.tsv" made)
        if(made STREQUAL record)
            return()
        endif()
    endif()

    string(REGEX REPLACE "([^\t\n]+)\t([^\t\n]+)\t([^\t\n]+)\t[^\n]*\n" "\\1:\\2=\\3 " listed "${record}")
    message(STATUS "Unpacking Debian's ${listed}into ${root}")
    set(new "${root}.new")
    file(REMOVE_RECURSE "${new}")
    file(MAKE_DIRECTORY "${new}/var/lib/dpkg/info" "${new}/var/lib/dpkg/updates" "${new}/debs")
    file(TOUCH "${new}/var/lib/dpkg/status")
    if(debs)
        file(COPY ${files} DESTINATION "${new}/debs")
    else()
        execute_process(COMMAND apt-get download ${files} WORKING_DIRECTORY "${new}/debs"
                        RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
        if(failed)
            file(REMOVE_RECURSE "${new}")
            string(REGEX MATCHALL "E: [^\n]*" said "${said}")
            list(JOIN said "\n" said)
            list(JOIN files " " files)
            set(why "apt could not download ${files}:\n${said}")
            if(said MATCHES " 404 ")
                string(PREPEND why "The archive no longer has the versions that apt's lists name: "
                                   "they are out of date. As root: apt-get update\n")
            endif()
            verstamp_sysroot_not_made("${why}")
            return()
        endif()
    endif()
    file(GLOB unpacked "${new}/debs/*.deb")
    # dpkg looks for the programs that scripts run (ldconfig, in /sbin) on PATH, which a user's may
    # not name: no script runs here.
    foreach(step "--add-architecture;${architecture}"
                 "--force-not-root;--force-bad-path;--unpack;${unpacked}")
        execute_process(COMMAND dpkg "--root=${new}" ${step}
                        RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
        if(failed)
            file(REMOVE_RECURSE "${new}")
            message(FATAL_ERROR "Debian's packages for ${architecture} can't be unpacked into "
                                "${new}: dpkg ${step} failed:\n${said}")
        endif()
    endforeach()
    # dpkg dates each file as its package does, older than the objects compiled against the root
    # before: dated now, they are newer, and every object that includes one is compiled again.
    execute_process(COMMAND find "${new}" -exec touch -h {} +)
    file(WRITE "${new}/debs/packages.tsv" "${record}")
    file(REMOVE_RECURSE "${root}")
    file(RENAME "${new}" "${root}")
endfunction()

# A root that can't be made, WHY: a root made before stays, with its record and whatever was built
# against it, and configure goes on with it, saying why; without one, configure stops.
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
