# What the packages say of verstamp, read from what its link made, at each link: the linker's map
# of that very binary, the binary itself, and the Debian packages that installed each file the
# linker took from outside the build. Nothing here comes from a flag or a list of machines, so each
# build says what its own binary holds, loads and runs on.
#   cmake -DSETTINGS=.../package-facts.settings -DBINARY=... -DMAP=... -DFACTS_DIR=... -P package-facts.cmake
# writes, in FACTS_DIR, each file read back whole before it counts:
#   THIRD-PARTY-NOTICES.txt  each component the program holds or loads, its version and licence;
#                            for what it holds, then the copyright files of the packages it came
#                            from and the texts of the licences it is under
#   copyright                (Linux) the Debian copyright file, with a paragraph for what the
#                            program holds of other components
#   control                  (Linux) the .deb's control fields, but Installed-Size, which is the
#                            packed files'; with Depends where the program loads shared libraries,
#                            and Built-Using where it holds the C library
#   lintian-overrides        (Linux) where the program loads nothing: the override for a static
#                            binary
#   program.sha256           the SHA-256 of the program they were read from, as linked: packing
#                            ships that program, and no other, with them
#   made                     the list of those, written last
cmake_policy(VERSION 3.25)
include("${SETTINGS}")
# The build's packages hold the program of an earlier link, and go first: whatever stops this
# script, CMake's own error on a write among it, leaves none beside the error.
foreach(name IN LISTS PACKAGES)
    file(REMOVE "${BINARY_DIR}/${name}" "${BINARY_DIR}/${name}.sha256")
endforeach()
file(REMOVE_RECURSE "${FACTS_DIR}")
file(MAKE_DIRECTORY "${FACTS_DIR}")

# A failure leaves no statement: packing needs them all. The reason may come in several strings.
function(fail)
    set(why "")
    math(EXPR last "${ARGC} - 1")
    foreach(at RANGE ${last})
        string(APPEND why "${ARGV${at}}") # each string whole, a semicolon in it included
    endforeach()
    file(REMOVE_RECURSE "${FACTS_DIR}")
    message(FATAL_ERROR "What the packages say can't be made: ${why}")
endfunction()

# Written aside, read back and compared, then moved into place: file(WRITE) does not report a
# write whose error shows only at close.
set(written "")
function(write_checked name content)
    set(aside "${FACTS_DIR}/${name}.new")
    file(WRITE "${aside}" "${content}")
    string(SHA256 want "${content}")
    file(SHA256 "${aside}" got)
    if(NOT got STREQUAL want)
        fail("${aside} does not read back as written")
    endif()
    file(RENAME "${aside}" "${FACTS_DIR}/${name}" RESULT failed)
    if(failed)
        fail("can't move ${aside} into place: ${failed}")
    endif()
    set(written ${written} "${name}" PARENT_SCOPE)
endfunction()

function(query out)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(failed)
        fail("${ARGN} failed")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Components by the file they come in. Each: name % licence % Debian copyright short name, or -
# where no .deb holds it % whether its source must stay available (Built-Using) % the texts in
# /usr/share/common-licenses of the licences it is under, or - where its copyright file holds them
# % regular expression on PACKAGE/FILE. The first that matches names the file's component.
set(components
    "the GNU C Library%LGPL-2.1-or-later, with some parts under other free licences%LGPL-2.1+%yes%LGPL-2.1%^libc6(-dev)?[^/]*/"
    "winpthreads%MIT (Expat), with its headers under a BSD-3-Clause licence%-%no%-%^mingw-w64-[^/]*/.*/lib(win)?pthread\\.a$"
    "the mingw-w64 runtime%ZPL-2.1, with some parts under other free licences%-%no%-%^mingw-w64-[^/]*/"
    "libstdc++, the GNU C++ Library%GPL-3.0-or-later with the GCC Runtime Library Exception 3.1%GPL-3+ with GCC-Runtime-Library-3.1 exception%no%GPL-3%/libstdc\\+\\+[^/]*\\.(a|so[.0-9]*)$"
    "libgcc, GCC's runtime library%GPL-3.0-or-later with the GCC Runtime Library Exception 3.1%GPL-3+ with GCC-Runtime-Library-3.1 exception%no%GPL-3%^libgcc-[0-9]+-dev[^/]*/|/(libgcc[^/]*\\.(a|so[.0-9]*)|crt(begin|end|fastmath)[^/]*\\.o)$"
)

# The files the linker took, each in the role it has in the program. An archive member that a
# line of the map's first section names is held: its code is in the program. An object loaded
# whole is start-up code, which the C library and GCC put into every program and whose licences
# let any program hold it without conditions. A shared library is loaded at run time. The map is
# read as one text: its lines hold brackets, which would break a CMake list of them. It must be
# GNU ld's, which is what the patterns below read; another linker's (lld's, gold's) would match
# none of them.
if(NOT EXISTS "${MAP}")
    fail("the link map ${MAP} is missing")
endif()
file(READ "${MAP}" map)
if(NOT map MATCHES "\nLinker script and memory map\n")
    fail("${MAP} is not a GNU ld link map; link with GNU ld (the compiler's default, no "
         "-fuse-ld=) to make packages")
endif()
string(REGEX MATCHALL "\n/[^\n( ]+\\.a\\(" members "${map}")
string(REGEX MATCHALL "\nLOAD /[^\n ]+" loaded "${map}")
set(held "")
set(start_up "")
set(shared "")
foreach(match IN LISTS members loaded)
    string(REGEX REPLACE "^\n(LOAD )?(/[^\n(]+)\\(?$" "\\2" input "${match}")
    string(FIND "${input}" "${BINARY_DIR}/" in_build)
    # Link-time optimisation compiles the program's own code into temporary objects: one for
    # each partition, or one for the whole program with -flto-partition=none. The compiler has
    # removed them by now.
    if(in_build EQUAL 0 OR input MATCHES "\\.ltrans[0-9]*\\.ltrans\\.o$|\\.lto\\.o$")
        continue()
    endif()
    if(NOT EXISTS "${input}")
        fail("the linker read ${input}, which is gone; it is no link-time optimisation output "
             "by its name (*.ltrans.o, or *.lto.o with -flto-partition=none), so what the program "
             "holds can't be told: link without that LTO partitioning, or name that object here")
    endif()
    if(NOT match MATCHES "^\nLOAD ")
        list(APPEND held "${input}")
    elseif(input MATCHES "\\.o$")
        list(APPEND start_up "${input}")
    elseif(input MATCHES "\\.so(\\.[0-9]+)*$")
        list(APPEND shared "${input}")
    endif() # an archive counts only for the members taken from it
endforeach()
foreach(role held start_up shared)
    list(REMOVE_DUPLICATES ${role})
    list(SORT ${role})
endforeach()
# Every program holds or loads the C library at least: a map that yields nothing was misread.
if(NOT held AND NOT shared)
    fail("${MAP} names no file from outside the build that the program holds or loads")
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
        if(NOT failed AND owner MATCHES "^([^:, ]+)(:([^:]+))?: ")
            set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
            set(${out}_architecture "${CMAKE_MATCH_3}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    fail("no Debian package says it installed ${input}")
endfunction()

# The binary's own word on what it loads and which machine it runs on.
file(READ "${BINARY}" header LIMIT 20 HEX)
if(WINDOWS)
    set(loads "")
else()
    query(dynamic "${READELF}" --dynamic "${BINARY}")
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" loads "${dynamic}")
    if(NOT loads STREQUAL "" AND shared STREQUAL "")
        fail("the program loads shared libraries that ${MAP} does not name")
    elseif(loads STREQUAL "" AND NOT shared STREQUAL "")
        set(shared "") # linked against, but none of them is loaded
    endif()
    # The architecture that the package will be labelled with, against the ELF header: its class
    # and byte order against Debian's word on the architecture, its machine against the start-up
    # objects of the C library that the program was linked with.
    if(NOT header MATCHES "^7f454c46(0[12])(0[12])")
        fail("verstamp is not an ELF file")
    endif()
    math(EXPR bits "${CMAKE_MATCH_1} * 32")
    set(endian little)
    if(CMAKE_MATCH_2 STREQUAL "02")
        set(endian big)
    endif()
    if(NOT bits EQUAL ELF_BITS OR NOT endian STREQUAL ELF_ENDIAN)
        fail("verstamp is a ${bits}-bit ${endian}-endian program, but Debian's "
             "${DEBIAN_ARCHITECTURE} is ${ELF_BITS}-bit ${ELF_ENDIAN}-endian: the compiler's "
             "flags build for another machine than the one it names")
    endif()
    string(SUBSTRING "${header}" 36 4 machine)
    # A static-pie program is a shared object to ELF (ET_DYN): lintian takes it for a library that
    # lacks its prerequisites rather than for a static binary, and its override has to say that.
    string(SUBSTRING "${header}" 32 4 type)
    if(type MATCHES "^(0300|0003)$")
        set(override_tag shared-library-lacks-prerequisites)
    else()
        set(override_tag statically-linked-binary)
    endif()
    if(NOT start_up)
        fail("${MAP} names no start-up object to tell the machine by")
    endif()
    # Each start-up object is of the package's architecture: dpkg says so of a package of that
    # architecture (libc6-dev:armhf), and Debian names a cross toolchain's by it (libgcc-12-dev-armhf-cross).
    foreach(object IN LISTS start_up)
        file(READ "${object}" object_header LIMIT 20 HEX)
        string(SUBSTRING "${object_header}" 36 4 object_machine)
        if(NOT object_machine STREQUAL machine)
            fail("verstamp is built for ELF machine ${machine}, but ${object}, which it was "
                 "linked with, for ${object_machine}")
        endif()
        owner_of("${object}" package)
        if(NOT package_architecture STREQUAL DEBIAN_ARCHITECTURE
           AND NOT package MATCHES "-${DEBIAN_ARCHITECTURE}-cross$")
            fail("the package is for ${DEBIAN_ARCHITECTURE}, but verstamp was linked with "
                 "${object}, which the package ${package} installed for another architecture")
        endif()
    endforeach()
endif()

# Each role's components, in the order of the files that brought them, and each component's
# packages in that role. What the program holds names the packages of its start-up objects too,
# which come with the same libraries.
function(sort_into role)
    set(found "")
    foreach(input IN LISTS ARGN)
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
            fail("${input}, from ${package}, is no component this script knows; name it and its "
                 "licence in packaging/package-facts.cmake")
        endif()
        list(APPEND found "${component}")
        string(REGEX REPLACE "%.*" "" name "${component}")
        string(MAKE_C_IDENTIFIER "${role} ${name}" key)
        list(APPEND ${key} "${package}")
        list(REMOVE_DUPLICATES ${key})
        set(${key} "${${key}}" PARENT_SCOPE)
    endforeach()
    list(REMOVE_DUPLICATES found)
    set(${role}_components "${found}" PARENT_SCOPE)
endfunction()
sort_into(held ${held})
sort_into(start_up ${start_up})
sort_into(shared ${shared})
foreach(component IN LISTS held_components)
    string(REGEX REPLACE "%.*" "" name "${component}")
    string(MAKE_C_IDENTIFIER "start_up ${name}" start_up_key)
    string(MAKE_C_IDENTIFIER "held ${name}" held_key)
    list(APPEND ${held_key} ${${start_up_key}})
    list(REMOVE_DUPLICATES ${held_key})
endforeach()

set(licences "MIT")
set(built_using "")
set(copyright_files "")
set(copyright_lines "")
set(licence_texts "")
set(gcc_copyright_file "")
set(glibc_source "")
foreach(role held shared)
    set(${role}_listing "")
    foreach(component IN LISTS ${role}_components)
        string(REPLACE "%" ";" fields "${component}")
        list(GET fields 0 name)
        list(GET fields 1 licence)
        list(GET fields 2 short_name)
        list(GET fields 3 keep_source)
        list(GET fields 4 texts)
        string(MAKE_C_IDENTIFIER "${role} ${name}" key)
        set(origins "")
        foreach(package IN LISTS ${key})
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
            if(role STREQUAL "shared")
                continue()
            endif()
            if(keep_source STREQUAL "yes")
                list(APPEND built_using "${source} (= ${source_version})")
                if(name STREQUAL "the GNU C Library")
                    set(glibc_source "${source}")
                    set(glibc_version "${source_version}")
                endif()
            endif()
            get_filename_component(copyright_file "/usr/share/doc/${package}/copyright" REALPATH)
            if(NOT EXISTS "${copyright_file}")
                fail("${package} has no copyright file")
            endif()
            list(APPEND copyright_files "${copyright_file}")
            if(short_name MATCHES "GCC-Runtime-Library")
                set(gcc_copyright_file "${copyright_file}")
            endif()
            list(APPEND copyright_lines " Free Software Foundation, Inc. and others: ${name}, from ${source} ${source_version}")
        endforeach()
        string(REPLACE ";" ", " origins "${origins}")
        string(APPEND ${role}_listing "- ${name}\n  from: ${origins}\n  licence: ${licence}\n")
        if(role STREQUAL "held")
            if(NOT short_name STREQUAL "-")
                list(APPEND licences "${short_name}")
            endif()
            if(NOT texts STREQUAL "-")
                string(REPLACE "," ";" texts "${texts}")
                list(APPEND licence_texts ${texts})
            endif()
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES licences)
list(REMOVE_DUPLICATES built_using)
list(REMOVE_DUPLICATES copyright_files)
list(REMOVE_DUPLICATES copyright_lines)
list(REMOVE_DUPLICATES licence_texts)
list(SORT licence_texts)

# THIRD-PARTY-NOTICES.txt
set(notices "Third-party notices for ${TITLE}\n\n")
string(APPEND notices "verstamp itself is under the MIT licence (${LICENCE_NAME}). ")
if(held_components AND NOT shared_components)
    string(APPEND notices "This binary is
linked statically, so it also holds parts of the components below, each under its own licence.
Each was linked from the Debian package named; the copyright files of those packages follow as
Debian ships them, and after them the texts of the licences the components are under.

${held_listing}")
elseif(held_components)
    string(APPEND notices "This binary holds
parts of the components below, each under its own licence. Each was linked from the Debian package
named; the copyright files of those packages follow as Debian ships them, and after them the texts
of the licences the components are under.

${held_listing}
Besides the start-up code that the C library and GCC put into every program, which their licences
let any program hold without conditions, it holds no other component's code. At run time it loads
these libraries of the system it runs on, each under its own licence:

${shared_listing}")
else()
    string(APPEND notices "This binary is
linked dynamically: it holds no other component's code but the start-up code that the C library
and GCC put into every program, which their licences let any program hold without conditions. At
run time it loads these libraries of the system it runs on, each under its own licence:

${shared_listing}")
endif()
if(glibc_source)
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
        fail("/usr/share/common-licenses/${licence_text} is missing (base-files installs it)")
    endif()
    file(READ "/usr/share/common-licenses/${licence_text}" text)
    string(APPEND notices "\n\n======== /usr/share/common-licenses/${licence_text} ========\n\n${text}")
endforeach()
if(WINDOWS)
    string(REPLACE "\n" "\r\n" notices "${notices}")
endif()
write_checked(THIRD-PARTY-NOTICES.txt "${notices}")

# Which program all of this was read from, so that packing ships that one and no other.
file(SHA256 "${BINARY}" program_sum)
write_checked(program.sha256 "${program_sum}\n")

if(WINDOWS)
    string(REPLACE ";" "\n" written "${written}")
    write_checked(made "${written}\n")
    return()
endif()

# The Debian copyright file: what the program holds of other components in a paragraph of its own.
file(READ "${COPYRIGHT_IN}" copyright)
if(held_components)
    string(REPLACE ";" " and " licence_expression "${licences}")
    string(REPLACE ";" "\n" holders "${copyright_lines}")
    if(shared_components)
        set(comment "usr/bin/verstamp holds, besides verstamp's own code (MIT), parts\n of the components named above, from those Debian source packages.")
    else()
        set(comment "usr/bin/verstamp is linked statically, so besides verstamp's own code\n (MIT) it holds parts of the components named above, from those Debian source\n packages.")
    endif()
    string(APPEND copyright "
Files: usr/bin/verstamp
Copyright: ${HOLDER}
${holders}
License: ${licence_expression}
Comment: ${comment}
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
            fail("${gcc_copyright_file} holds no GCC Runtime Library Exception")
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
endif()
write_checked(copyright "${copyright}")

# The control fields. Depends comes from dpkg-shlibdeps, which reads the libraries the binary loads
# and the versions of them it needs; it wants a debian/control beside it, as in a source package.
set(relations "")
if(loads)
    set(scratch "${FACTS_DIR}/shlibdeps")
    file(MAKE_DIRECTORY "${scratch}/debian")
    file(TOUCH "${scratch}/debian/control")
    execute_process(COMMAND dpkg-shlibdeps -O "-e${BINARY}"
                    WORKING_DIRECTORY "${scratch}" OUTPUT_VARIABLE substvars
                    RESULT_VARIABLE failed ERROR_VARIABLE error)
    file(REMOVE_RECURSE "${scratch}")
    if(failed OR NOT substvars MATCHES "(^|\n)shlibs:Depends=([^\n]+)")
        fail("dpkg-shlibdeps can't say what ${BINARY} depends on: ${error}")
    endif()
    string(APPEND relations "Depends: ${CMAKE_MATCH_2}\n")
endif()
if(built_using)
    string(REPLACE ";" ", " built_using "${built_using}")
    string(APPEND relations "Built-Using: ${built_using}\n")
endif()
string(REPLACE "\nSection: " "\n${relations}Section: " control "${CONTROL}")
write_checked(control "${control}")
if(NOT loads)
    file(READ "${LINTIAN_OVERRIDE}" override)
    string(CONFIGURE "${override}" override @ONLY)
    write_checked(lintian-overrides "${override}")
endif()
string(REPLACE ";" "\n" written "${written}")
write_checked(made "${written}\n")
