# What a statically linked verstamp carries of other people's code, read from the linker's map of
# that very binary, so that it can't go stale and each platform names only what its binary holds.
# Every input file the linker took from outside the build is traced to the Debian package that
# installed it. Included with these set:
#   MAP          the linker's map of verstamp
#   BINARY_DIR   the build folder, whose own files are verstamp's
#   TITLE        what the notices are for: "verstamp 1.0.0, the Linux x86_64 build"
#   HOLDER       verstamp's copyright holder
# and writes each of these that is set:
#   NOTICES      THIRD-PARTY-NOTICES.txt: each component, its version and licence, then the
#                copyright files of the packages it came from and the licence texts they refer to
#   COPYRIGHT    a Debian copyright file, completed in place with a paragraph for the program's
#                embedded components
#   BUILT_USING  the Debian Built-Using value: the source packages whose licence asks for their
#                source to stay available (the LGPL'd C library)

# Components by the file they come in. Each: name % licence % Debian copyright short name, or -
# where no .deb holds it % whether its source must stay available (Built-Using) % regular
# expression on PACKAGE/FILE. The first that matches names the file's component.
set(components
    "the GNU C Library%LGPL-2.1-or-later, with some parts under other free licences%LGPL-2.1+%yes%^libc6-dev[^/]*/"
    "winpthreads%MIT (Expat), with its headers under a BSD-3-Clause licence%-%no%^mingw-w64-[^/]*/.*/lib(win)?pthread\\.a$"
    "the mingw-w64 runtime%ZPL-2.1, with some parts under other free licences%-%no%^mingw-w64-[^/]*/"
    "libstdc++, the GNU C++ Library%GPL-3.0-or-later with the GCC Runtime Library Exception 3.1%GPL-3+ with GCC-Runtime-Library-3.1 exception%no%/libstdc\\+\\+[^/]*\\.a$"
    "libgcc, GCC's runtime library%GPL-3.0-or-later with the GCC Runtime Library Exception 3.1%GPL-3+ with GCC-Runtime-Library-3.1 exception%no%/(libgcc[^/]*\\.a|crt(begin|end|fastmath)[^/]*\\.o)$"
)

function(query out)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(failed)
        message(FATAL_ERROR "third-party notices: ${ARGN} failed")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The files the linker took: the archives whose members it pulled in (each such member opens a
# line of the map's first section), and the objects it loaded whole. The map is read as one text:
# its lines hold brackets, which would break a CMake list of them.
file(READ "${MAP}" map)
string(REGEX MATCHALL "\n/[^\n( ]+\\.a\\(" members "${map}")
string(REGEX MATCHALL "\nLOAD /[^\n ]+" loaded "${map}")
set(inputs "")
foreach(match IN LISTS members loaded)
    string(REGEX REPLACE "^\n(LOAD )?(/[^\n(]+)\\(?$" "\\2" input "${match}")
    if(match MATCHES "^\nLOAD " AND NOT input MATCHES "\\.o$")
        continue() # an archive: it counts only for the members taken from it
    endif()
    get_filename_component(input "${input}" REALPATH)
    string(FIND "${input}" "${BINARY_DIR}/" in_build)
    if(NOT in_build EQUAL 0)
        list(APPEND inputs "${input}")
    endif()
endforeach()
list(REMOVE_DUPLICATES inputs)
list(SORT inputs)

# Each input's package and component; each component's packages.
set(found "")
foreach(input IN LISTS inputs)
    execute_process(COMMAND dpkg-query --search "${input}" OUTPUT_VARIABLE owner
                    RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(failed OR NOT owner MATCHES "^([^:, ]+)(:[^:]+)?: ")
        message(FATAL_ERROR "third-party notices: no Debian package says it installed ${input}")
    endif()
    set(package "${CMAKE_MATCH_1}")
    set(component "")
    foreach(entry IN LISTS components)
        string(REPLACE "%" ";" fields "${entry}")
        list(GET fields 4 pattern)
        if("${package}/${input}" MATCHES "${pattern}")
            set(component "${entry}")
            break()
        endif()
    endforeach()
    if(component STREQUAL "")
        message(FATAL_ERROR "third-party notices: ${input}, from ${package}, is no component this "
                            "script knows; name it and its licence in packaging/third-party.cmake")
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
set(glibc_source "")
set(index 0)
foreach(component IN LISTS found)
    string(REPLACE "%" ";" fields "${component}")
    list(GET fields 0 name)
    list(GET fields 1 licence)
    list(GET fields 2 short_name)
    list(GET fields 3 keep_source)
    set(origins "")
    foreach(package IN LISTS packages_${index})
        query(facts dpkg-query --show "--showformat=\${Version}|\${source:Package}|\${source:Version}"
            "${package}")
        string(REPLACE "|" ";" facts "${facts}")
        list(GET facts 0 version)
        list(GET facts 1 source)
        list(GET facts 2 source_version)
        list(APPEND origins "${package} ${version} (Debian source package ${source} ${source_version})")
        if(keep_source STREQUAL "yes")
            list(APPEND built_using "${source} (= ${source_version})")
            if(name STREQUAL "the GNU C Library")
                set(glibc_source "${source}")
                set(glibc_version "${source_version}")
            endif()
        endif()
        get_filename_component(copyright_file "/usr/share/doc/${package}/copyright" REALPATH)
        list(APPEND copyright_files "${copyright_file}")
        list(APPEND copyright_lines " Free Software Foundation, Inc. and others: ${name}, from ${source} ${source_version}")
    endforeach()
    string(REPLACE ";" ", " origins "${origins}")
    string(APPEND listing "- ${name}\n  from: ${origins}\n  licence: ${licence}\n")
    if(NOT short_name STREQUAL "-")
        list(APPEND licences "${short_name}")
    endif()
    math(EXPR index "${index} + 1")
endforeach()
list(REMOVE_DUPLICATES licences)
list(REMOVE_DUPLICATES built_using)
list(REMOVE_DUPLICATES copyright_files)
list(REMOVE_DUPLICATES copyright_lines)

# THIRD-PARTY-NOTICES.txt
set(notices "Third-party notices for ${TITLE}\n\n")
if(found)
    string(APPEND notices "verstamp itself is under the MIT licence (LICENSE). This binary is
linked statically, so it also holds parts of the components below, each under its own licence.
Each was linked from the Debian package named; the copyright files of those packages follow as
Debian ships them, and after them the licence texts they refer to.

${listing}")
else()
    string(APPEND notices "verstamp itself is under the MIT licence (LICENSE). This binary holds no
code from any other component.\n")
endif()
if(glibc_source)
    string(APPEND notices "
The GNU C Library and your rights under its licence

The GNU C Library in this binary was built from the Debian source package ${glibc_source},
version ${glibc_version}, which Debian keeps available: on Debian,
`apt-get source ${glibc_source}=${glibc_version}` fetches it. The LGPL lets you relink verstamp
with a changed or another C library. verstamp's own source is public under the MIT licence, so
you can: build it from its source against the C library of your choice, linked statically
(`cmake --workflow --preset release`) or dynamically (`-DVERSTAMP_STATIC=OFF`), as
docs/building.md in the source says.
")
endif()
set(common_licences "")
foreach(copyright_file IN LISTS copyright_files)
    file(READ "${copyright_file}" text)
    string(APPEND notices "\n\n======== ${copyright_file} ========\n\n${text}")
    string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]" referred "${text}")
    foreach(licence_file IN LISTS referred)
        # GPL names GPL-3, and so on: each text once, under its own name.
        get_filename_component(licence_file "${licence_file}" REALPATH)
        list(APPEND common_licences "${licence_file}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES common_licences)
list(SORT common_licences)
foreach(licence_file IN LISTS common_licences)
    if(EXISTS "${licence_file}" AND NOT IS_DIRECTORY "${licence_file}")
        file(READ "${licence_file}" text)
        string(APPEND notices "\n\n======== ${licence_file} ========\n\n${text}")
    endif()
endforeach()
if(NOTICES)
    file(WRITE "${NOTICES}" "${notices}")
endif()

# The Debian copyright file: the embedded components in a paragraph of their own.
if(COPYRIGHT AND found)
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
        string(APPEND copyright "
License: GPL-3+ with GCC-Runtime-Library-3.1 exception
 This library is free software; you can redistribute it and/or modify it
 under the terms of the GNU General Public License as published by the Free
 Software Foundation; either version 3, or (at your option) any later version.
 .
 Under Section 7 of GPL version 3, you are granted additional permissions
 described in the GCC Runtime Library Exception, version 3.1, as published by
 the Free Software Foundation.
 .
 On Debian systems, the complete text of the GNU General Public License
 version 3 can be found in `/usr/share/common-licenses/GPL-3', and the GCC
 Runtime Library Exception in `/usr/share/doc/gcc-12-base/copyright'.
")
    endif()
    file(WRITE "${COPYRIGHT}" "${copyright}")
endif()

if(BUILT_USING)
    string(REPLACE ";" ", " built_using "${built_using}")
    file(WRITE "${BUILT_USING}" "${built_using}")
endif()
