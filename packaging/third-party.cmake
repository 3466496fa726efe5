# What verstamp carries of other people's code, or loads at run time, read from the linker's map of
# that very binary, so that it can't go stale and each build names only what its binary holds.
# Every input file the linker took from outside the build is traced to the Debian package that
# installed it. Included with these set:
#   MAP          the linker's map of verstamp
#   BINARY_DIR   the build folder, whose own files are verstamp's
#   TITLE        what the notices are for: "verstamp 1.1.0, the Linux x86_64 build"
#   HOLDER       verstamp's copyright holder
#   STATIC       true where the program holds its C and C++ runtime; false where it loads them
#   CRLF         true where the notices are read on Windows
#   LICENCE_NAME the name of verstamp's own licence file beside the notices
# and writes each of these that is set:
#   NOTICES      THIRD-PARTY-NOTICES.txt: each component, its version and licence; for a static
#                build, then the copyright files of the packages it came from and the texts of the
#                licences the components are under
#   COPYRIGHT    a Debian copyright file, completed in place, for a static build, with a paragraph
#                for the program's embedded components
#   BUILT_USING  the Debian Built-Using value: for a static build, the source packages whose
#                licence asks for their source to stay available (the LGPL'd C library)
cmake_policy(VERSION 3.25)

# Components by the file they come in. Each: name % licence % Debian copyright short name, or -
# where no .deb holds it % whether its source must stay available (Built-Using) % the texts in
# /usr/share/common-licenses of the licences it is under, or - where its copyright file holds them
# % regular expression on PACKAGE/FILE. The first that matches names the file's component.
set(components
    "the GNU C Library%LGPL-2.1-or-later, with some parts under other free licences%LGPL-2.1+%yes%LGPL-2.1%^libc6(-dev)?[^/]*/"
    "winpthreads%MIT (Expat), with its headers under a BSD-3-Clause licence%-%no%-%^mingw-w64-[^/]*/.*/lib(win)?pthread\\.a$"
    "the mingw-w64 runtime%ZPL-2.1, with some parts under other free licences%-%no%-%^mingw-w64-[^/]*/"
    "libstdc++, the GNU C++ Library%GPL-3.0-or-later with the GCC Runtime Library Exception 3.1%GPL-3+ with GCC-Runtime-Library-3.1 exception%no%GPL-3%/libstdc\\+\\+[^/]*\\.(a|so[.0-9]*)$"
    "libgcc, GCC's runtime library%GPL-3.0-or-later with the GCC Runtime Library Exception 3.1%GPL-3+ with GCC-Runtime-Library-3.1 exception%no%GPL-3%/(libgcc[^/]*\\.(a|so[.0-9]*)|crt(begin|end|fastmath)[^/]*\\.o)$"
)

function(query out)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(failed)
        verstamp_package_failed("third-party notices: ${ARGN} failed")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The files the linker took. A static build holds the archive members it pulled in (each opens a
# line of the map's first section) and the objects it loaded whole. A dynamic one loads the shared
# libraries at run time; what it holds besides is the start-up code that the C library and GCC put
# into every program, which their licences let any program hold without conditions. The map is
# read as one text: its lines hold brackets, which would break a CMake list of them. It must be GNU
# ld's, which is what the patterns below read; another linker's (lld's, gold's) would match none
# of them, and the notices would say that the binary holds nothing.
if(NOT EXISTS "${MAP}")
    verstamp_package_failed("third-party notices: the link map ${MAP} is missing")
endif()
file(READ "${MAP}" map)
if(NOT map MATCHES "\nLinker script and memory map\n")
    verstamp_package_failed("third-party notices: ${MAP} is not a GNU ld link map; link with GNU ld "
                            "(the compiler's default, no -fuse-ld=) to make packages")
endif()
string(REGEX MATCHALL "\nLOAD /[^\n ]+" loaded "${map}")
set(members "")
if(STATIC)
    string(REGEX MATCHALL "\n/[^\n( ]+\\.a\\(" members "${map}")
endif()
set(inputs "")
foreach(match IN LISTS members loaded)
    string(REGEX REPLACE "^\n(LOAD )?(/[^\n(]+)\\(?$" "\\2" input "${match}")
    if(match MATCHES "^\nLOAD ")
        if(STATIC AND NOT input MATCHES "\\.o$")
            continue() # an archive: it counts only for the members taken from it
        elseif(NOT STATIC AND NOT input MATCHES "\\.so(\\.[0-9]+)*$")
            continue()
        endif()
    endif()
    string(FIND "${input}" "${BINARY_DIR}/" in_build)
    if(NOT in_build EQUAL 0)
        list(APPEND inputs "${input}")
    endif()
endforeach()
list(REMOVE_DUPLICATES inputs)
list(SORT inputs)
# Every program holds or loads the C library at least: a map that yields nothing was misread.
if(NOT inputs)
    verstamp_package_failed("third-party notices: ${MAP} names no file from outside the build")
endif()

# The package that installed a file, asked first of the file that a link leads to. dpkg knows a
# file only by the name its package gave it, and with /usr merged that may be under /lib while the
# linker found it under /usr/lib, or through "..": each spelling is asked.
function(owner_of input out)
    get_filename_component(absolute "${input}" ABSOLUTE)
    get_filename_component(real "${input}" REALPATH)
    set(names "")
    foreach(name "${real}" "${absolute}" "${input}")
        list(APPEND names "${name}")
        if(name MATCHES "^/usr(/.*)$")
            list(APPEND names "${CMAKE_MATCH_1}")
        else()
            list(APPEND names "/usr${name}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    foreach(name IN LISTS names)
        execute_process(COMMAND dpkg-query --search "${name}" OUTPUT_VARIABLE owner
                        RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(NOT failed AND owner MATCHES "^([^:, ]+)(:[^:]+)?: ")
            set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    verstamp_package_failed("third-party notices: no Debian package says it installed ${input}")
endfunction()

# Each input's package and component; each component's packages.
set(found "")
foreach(input IN LISTS inputs)
    owner_of("${input}" package)
    set(component "")
    foreach(entry IN LISTS components)
        string(REPLACE "%" ";" fields "${entry}")
        list(GET fields 5 pattern)
        if("${package}/${input}" MATCHES "${pattern}")
            set(component "${entry}")
            break()
        endif()
    endforeach()
    if(component STREQUAL "")
        verstamp_package_failed("third-party notices: ${input}, from ${package}, is no component "
                                "this script knows; name it and its licence in "
                                "packaging/third-party.cmake")
    endif()
    list(FIND found "${component}" at)
    if(at EQUAL -1)
        list(APPEND found "${component}")
        list(LENGTH found at)
        math(EXPR at "${at} - 1")
        set(packages_${at} "")
    endif()
    list(APPEND packages_${at} "${package}")
    list(REMOVE_DUPLICATES packages_${at})
endforeach()

set(listing "")
set(copyright_lines "")
set(licences "MIT")
set(built_using "")
set(copyright_files "")
set(licence_texts "")
set(gcc_copyright_file "")
set(glibc_source "")
set(index 0)
foreach(component IN LISTS found)
    string(REPLACE "%" ";" fields "${component}")
    list(GET fields 0 name)
    list(GET fields 1 licence)
    list(GET fields 2 short_name)
    list(GET fields 3 keep_source)
    list(GET fields 4 texts)
    set(origins "")
    foreach(package IN LISTS packages_${index})
        query(facts dpkg-query --show
            "--showformat=\${Version}|\${source:Package}|\${source:Version}|\${Built-Using}"
            "${package}")
        string(REPLACE "|" ";" facts "${facts}")
        list(GET facts 0 version)
        list(GET facts 1 source)
        list(GET facts 2 source_version)
        list(GET facts 3 package_built_using)
        set(origin "${package} ${version} (Debian source package ${source} ${source_version})")
        # A cross toolchain's C library is built by cross-toolchain-base from glibc's source,
        # which its package names in its own Built-Using: that is the source the binary holds.
        if(package MATCHES "-cross$" AND package_built_using MATCHES "(^|, )glibc \\(= ([^)]+)\\)")
            set(source glibc)
            set(source_version "${CMAKE_MATCH_2}")
            string(APPEND origin ", built from glibc ${source_version}")
        endif()
        list(APPEND origins "${origin}")
        if(keep_source STREQUAL "yes")
            list(APPEND built_using "${source} (= ${source_version})")
            if(name STREQUAL "the GNU C Library")
                set(glibc_source "${source}")
                set(glibc_version "${source_version}")
            endif()
        endif()
        get_filename_component(copyright_file "/usr/share/doc/${package}/copyright" REALPATH)
        if(NOT EXISTS "${copyright_file}")
            verstamp_package_failed("third-party notices: ${package} has no copyright file")
        endif()
        list(APPEND copyright_files "${copyright_file}")
        if(short_name MATCHES "GCC-Runtime-Library")
            set(gcc_copyright_file "${copyright_file}")
        endif()
        list(APPEND copyright_lines " Free Software Foundation, Inc. and others: ${name}, from ${source} ${source_version}")
    endforeach()
    string(REPLACE ";" ", " origins "${origins}")
    string(APPEND listing "- ${name}\n  from: ${origins}\n  licence: ${licence}\n")
    if(NOT short_name STREQUAL "-")
        list(APPEND licences "${short_name}")
    endif()
    if(NOT texts STREQUAL "-")
        string(REPLACE "," ";" texts "${texts}")
        list(APPEND licence_texts ${texts})
    endif()
    math(EXPR index "${index} + 1")
endforeach()
list(REMOVE_DUPLICATES licences)
list(REMOVE_DUPLICATES built_using)
list(REMOVE_DUPLICATES copyright_files)
list(REMOVE_DUPLICATES copyright_lines)
list(REMOVE_DUPLICATES licence_texts)
list(SORT licence_texts)

# THIRD-PARTY-NOTICES.txt
set(notices "Third-party notices for ${TITLE}\n\n")
if(NOT STATIC)
    string(APPEND notices "verstamp itself is under the MIT licence (${LICENCE_NAME}). This binary is
linked dynamically: it holds no other component's code but the start-up code that the C library
and GCC put into every program, which their licences let any program hold without conditions. At
run time it loads these libraries of the system it runs on, each under its own licence:

${listing}")
else()
    string(APPEND notices "verstamp itself is under the MIT licence (${LICENCE_NAME}). This binary is
linked statically, so it also holds parts of the components below, each under its own licence.
Each was linked from the Debian package named; the copyright files of those packages follow as
Debian ships them, and after them the texts of the licences the components are under.

${listing}")
endif()
if(STATIC AND glibc_source)
    # A URL spells the + of a Debian version as %2B.
    string(REPLACE "+" "%2B" glibc_snapshot_version "${glibc_version}")
    set(glibc_snapshot
        "https://snapshot.debian.org/package/${glibc_source}/${glibc_snapshot_version}/")
    string(APPEND notices "
The GNU C Library and your rights under its licence

The GNU C Library in this binary was built from the Debian source package ${glibc_source},
version ${glibc_version}. Debian's snapshot archive keeps every version of every source package
that Debian has published, and this one at
${glibc_snapshot}
The LGPL lets you relink verstamp with a changed or another C library. verstamp's own source is
public under the MIT licence, so you can: build it from its source against the C library of your
choice, linked statically (`cmake --workflow --preset release`) or dynamically
(`-DVERSTAMP_STATIC=OFF`), as docs/building.md in the source says.
")
endif()
if(STATIC)
    # Each under the name of the package that ships it: the path is the build machine's.
    foreach(copyright_file IN LISTS copyright_files)
        file(READ "${copyright_file}" text)
        get_filename_component(doc_folder "${copyright_file}" DIRECTORY)
        get_filename_component(shipped_by "${doc_folder}" NAME)
        string(APPEND notices
            "\n\n======== the copyright file of the Debian package ${shipped_by} ========\n\n${text}")
    endforeach()
    foreach(licence_text IN LISTS licence_texts)
        if(NOT EXISTS "/usr/share/common-licenses/${licence_text}")
            verstamp_package_failed("third-party notices: /usr/share/common-licenses/${licence_text} "
                                    "is missing (base-files installs it)")
        endif()
        file(READ "/usr/share/common-licenses/${licence_text}" text)
        string(APPEND notices "\n\n======== /usr/share/common-licenses/${licence_text} ========\n\n${text}")
    endforeach()
endif()
if(CRLF)
    string(REPLACE "\n" "\r\n" notices "${notices}")
endif()
if(NOTICES)
    file(WRITE "${NOTICES}" "${notices}")
endif()

# The Debian copyright file: the embedded components in a paragraph of their own.
if(COPYRIGHT AND STATIC AND found)
    file(READ "${COPYRIGHT}" copyright)
    string(REPLACE ";" " and " licence_expression "${licences}")
    string(REPLACE ";" "\n" holders "${copyright_lines}")
    string(APPEND copyright "
Files: usr/bin/verstamp
Copyright: ${HOLDER}
${holders}
License: ${licence_expression}
Comment: usr/bin/verstamp is linked statically, so besides verstamp's own code
 (MIT) it holds parts of the components named above, from those Debian source
 packages.
")
    if("LGPL-2.1+" IN_LIST licences)
        string(APPEND copyright "
License: LGPL-2.1+
 This library is free software; you can redistribute it and/or modify it
 under the terms of the GNU Lesser General Public License as published by the
 Free Software Foundation; either version 2.1 of the License, or (at your
 option) any later version.
 .
 On Debian systems, the complete text of the GNU Lesser General Public
 License version 2.1 can be found in `/usr/share/common-licenses/LGPL-2.1'.
")
    endif()
    if("GPL-3+ with GCC-Runtime-Library-3.1 exception" IN_LIST licences)
        # The exception's text, which no Debian system keeps in common-licenses, from the
        # copyright file of the GCC that linked the program, as a field's continuation lines.
        file(READ "${gcc_copyright_file}" gcc_copyright)
        if(NOT gcc_copyright MATCHES
           "\n(GCC RUNTIME LIBRARY EXCEPTION\n.*requirements of the license of GCC\\.)\n")
            verstamp_package_failed("${gcc_copyright_file} holds no GCC Runtime Library Exception")
        endif()
        string(REGEX REPLACE "[ \t]+\n" "\n" gcc_exception "${CMAKE_MATCH_1}")
        # Twice, for a run of blank lines.
        string(REPLACE "\n\n" "\n.\n" gcc_exception "${gcc_exception}")
        string(REPLACE "\n\n" "\n.\n" gcc_exception "${gcc_exception}")
        string(REPLACE "\n" "\n " gcc_exception " ${gcc_exception}")
        string(APPEND copyright "
License: GPL-3+ with GCC-Runtime-Library-3.1 exception
 This library is free software; you can redistribute it and/or modify it
 under the terms of the GNU General Public License as published by the Free
 Software Foundation; either version 3, or (at your option) any later version.
 .
 Under Section 7 of GPL version 3, you are granted additional permissions
 described in the GCC Runtime Library Exception, version 3.1, as published by
 the Free Software Foundation, whose text follows.
 .
 On Debian systems, the complete text of the GNU General Public License
 version 3 can be found in `/usr/share/common-licenses/GPL-3'.
 .
${gcc_exception}
")
    endif()
    file(WRITE "${COPYRIGHT}" "${copyright}")
endif()

if(BUILT_USING)
    # Only a static build holds a source that Built-Using must name.
    set(value "")
    if(STATIC)
        string(REPLACE ";" ", " value "${built_using}")
    endif()
    file(WRITE "${BUILT_USING}" "${value}")
endif()
