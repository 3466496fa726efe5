# The statements: what the packages say of verstamp, read from what its link made, at each link: the
# linker's map of that very binary, the binary itself, and the Debian packages that installed each
# file the linker took from outside the build, or from the system root that a build for another
# machine unpacks them into. Nothing here comes from a flag or a list of machines, so each build
# says what its own binary holds, loads and runs on.
#   cmake -DCONFIGURED=.../configured.cmake -DBINARY=... -DMAP=... -DOUT=... -P statements.cmake
# writes, in OUT, each file read back whole before it counts:
#   THIRD-PARTY-NOTICES.txt  each component the program holds or loads, its version and licence;
#                            for what it holds, then the copyright files of the packages it came
#                            from and the texts of the licences it is under
#   program.sha256           the SHA-256 of the program they were read from, as linked: packing
#                            ships that program, and no other, with them
#   sbom-components.json     the components of the SBOM that packing writes into each package, in
#                            CycloneDX's JSON: one for each Debian source package of what the
#                            program holds
# and, for a Linux program that loads nothing, the one kind that is packed:
#   copyright                the Debian copyright file, with a paragraph for what the program holds
#                            of other components
#   substvars                what dpkg-gencontrol puts into the .deb's control file from
#                            debian/control.in: verstamp:Built-Using
#   lintian-overrides        the override for a static binary
# and last, for every program:
#   made                     the list of those it wrote, which the build waits for
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/helpers.cmake")
include("${CONFIGURED}")
# The build's packages hold the program of an earlier link, and go first: whatever stops this
# script, CMake's own error on a write among it, leaves none beside the error.
remove_packages("${BINARY_DIR}" ${PACKAGES})
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
# A failure leaves no statement: packing needs them all.
set(failure_prefix "The statements can't be made: ")
set(failure_leaves "${OUT}")

# Each statement counts once it reads back as written, and the list of them is written last.
set(written "")
function(state name content)
    write_checked("${OUT}/${name}" "${content}")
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

# The components a program may hold or load, from components.tsv: each row's fields as
# component_<row>_<field>, rows counted from 1 (a list of them is never CMake's false "0"), in the
# table's order.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/components.tsv" rows REGEX "^[^#]")
set(fields name licence debian holder source texts paragraph excerpt marker pattern spdx)
list(LENGTH fields field_count)
set(components "")
foreach(row IN LISTS rows)
    string(REPLACE "\t" ";" values "${row}")
    list(LENGTH components at)
    math(EXPR at "${at} + 1")
    foreach(field IN LISTS fields)
        list(POP_FRONT values component_${at}_${field})
    endforeach()
    if(NOT values STREQUAL "" OR component_${at}_pattern STREQUAL "")
        fail("components.tsv: the row '${row}' does not hold the table's ${field_count} fields")
    endif()
    list(APPEND components ${at})
endforeach()

# The files the linker took, each in the role it has in the program. An archive member that a
# line of the map's first section names is held: its code is in the program. An object loaded
# whole is start-up code, which the C library and GCC put into every program and whose licences
# let any program hold it without conditions. A shared library is loaded at run time. The map is
# read as one text: its lines hold brackets, which would break a CMake list of them; a path runs to
# the line's end or to its member's bracket, blanks and all, since a cross build's system root is
# in the build folder, which may have any name. It must be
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
string(REGEX MATCHALL "\n/[^\n(]+\\.a\\(" members "${map}")
string(REGEX MATCHALL "\nLOAD /[^\n]+" loaded "${map}")
set(held "")
set(start_up "")
set(shared "")
foreach(match IN LISTS members loaded)
    string(REGEX REPLACE "^\n(LOAD )?(/[^\n(]+)\\(?$" "\\2" input "${match}")
    # The system root of a build for another machine is in the build folder, but from outside it.
    string(FIND "${input}" "${BINARY_DIR}/" in_build)
    if(SYSROOT)
        string(FIND "${input}" "${SYSROOT}/" in_root)
        if(in_root EQUAL 0)
            set(in_build -1)
        endif()
    endif()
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

# A build for another machine links what Debian serves for it today, unpacked in SYSROOT with a
# dpkg database of its own (cmake/debian-sysroot.cmake), which dpkg is asked instead of the
# system's. A file from elsewhere is the cross toolchain's older copy, which linker flags of the
# user's own, in place of the toolchain's, would have put in its place.
set(dpkg_query dpkg-query)
set(roots "")
if(SYSROOT)
    list(APPEND dpkg_query "--root=${SYSROOT}")
    get_filename_component(real_root "${SYSROOT}" REALPATH)
    set(roots "${SYSROOT}" "${real_root}")
    foreach(input IN LISTS held start_up)
        string(FIND "${input}" "${SYSROOT}/" in_root)
        if(NOT in_root EQUAL 0)
            fail("verstamp was linked with ${input}, not with the package Debian serves for the "
                 "machine, in ${SYSROOT}: keep the toolchain's linker flags, which begin with "
                 "-static -B")
        endif()
    endforeach()
endif()

# The package that installed a file, asked first of the file that a link leads to. dpkg knows a
# file only by the name its package gave it, and with /usr merged that may be under /lib while the
# linker found it under /usr/lib, or through "..": each spelling is asked.
function(owner_of input out)
    get_filename_component(absolute "${input}" ABSOLUTE)
    get_filename_component(real "${input}" REALPATH)
    set(names "")
    foreach(name "${real}" "${absolute}" "${input}")
        foreach(root IN LISTS roots)
            string(FIND "${name}" "${root}/" in_root)
            if(in_root EQUAL 0)
                string(LENGTH "${root}" length)
                string(SUBSTRING "${name}" ${length} -1 name)
                break()
            endif()
        endforeach()
        list(APPEND names "${name}")
        if(name MATCHES "^/usr(/.*)$")
            list(APPEND names "${CMAKE_MATCH_1}")
        else()
            list(APPEND names "/usr${name}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    foreach(name IN LISTS names)
        execute_process(COMMAND ${dpkg_query} --search "${name}" OUTPUT_VARIABLE owner
                        RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(NOT failed AND owner MATCHES "^([^:, ]+)(:([^:]+))?: ")
            set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
            set(${out}_architecture "${CMAKE_MATCH_3}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    fail("no Debian package says it installed ${input}")
endfunction()

# The binary's own word on what it loads. Only a Linux program that loads nothing is packed; its
# architecture, which configure named from the compiler, is checked against the packages of the
# start-up objects it was linked with: dpkg says so of a package of that architecture
# (libc6-dev:armhf), and Debian names a cross toolchain's by it (libgcc-12-dev-armhf-cross).
set(loads "")
if(NOT WINDOWS)
    query(dynamic "${READELF}" --dynamic "${BINARY}")
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" loads "${dynamic}")
    if(NOT loads STREQUAL "" AND shared STREQUAL "")
        fail("the program loads shared libraries that ${MAP} does not name")
    elseif(loads STREQUAL "" AND NOT shared STREQUAL "")
        set(shared "") # linked against, but none of them is loaded
    endif()
endif()
set(packed NO)
if(NOT WINDOWS AND loads STREQUAL "")
    set(packed YES)
    if(NOT start_up)
        fail("${MAP} names no start-up object to tell the machine by")
    endif()
    foreach(object IN LISTS start_up)
        owner_of("${object}" package)
        if(NOT package_architecture STREQUAL DEBIAN_ARCHITECTURE
           AND NOT package MATCHES "-${DEBIAN_ARCHITECTURE}-cross$")
            fail("the package is for ${DEBIAN_ARCHITECTURE}, but verstamp was linked with "
                 "${object}, which the package ${package} installed for another architecture")
        endif()
    endforeach()
endif()

# Each role's components (their rows), in the order of the files that brought them, and as
# <role>_packages_<row> the packages they came from in that role. What the program holds names the
# packages of its start-up objects too, which come with the same libraries.
macro(sort_into role)
    set(${role}_components "")
    foreach(input IN LISTS ${role})
        owner_of("${input}" package)
        set(found "")
        foreach(at IN LISTS components)
            if("${package}/${input}" MATCHES "${component_${at}_pattern}")
                set(found ${at})
                break()
            endif()
        endforeach()
        if(found STREQUAL "")
            fail("${input}, from ${package}, is no component that packaging/components.tsv knows: "
                 "add its row, with its licence")
        endif()
        list(APPEND ${role}_components ${found})
        list(APPEND ${role}_packages_${found} "${package}")
        list(REMOVE_DUPLICATES ${role}_packages_${found})
    endforeach()
    list(REMOVE_DUPLICATES ${role}_components)
endmacro()
sort_into(held)
sort_into(start_up)
sort_into(shared)
foreach(at IN LISTS held_components)
    list(APPEND held_packages_${at} ${start_up_packages_${at}})
    list(REMOVE_DUPLICATES held_packages_${at})
endforeach()

# A template in templates/, its @NAME@s replaced by this script's values, and nothing else.
function(fill out template)
    file(READ "${CMAKE_CURRENT_LIST_DIR}/templates/${template}" text)
    string(CONFIGURE "${text}" text @ONLY)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# What each component's row says of it, gathered over the packages it came from: for what the
# program holds, its Debian licence and holder, its source where that must stay available, its
# package's copyright file, and the texts of its licences; the first copyright file of a component
# is also where its excerpt is read from.
set(licences "${LICENCE}")
set(sbom_sources "")
set(built_using "")
set(source_notices "")
set(copyright_files "")
set(copyright_lines "")
set(licence_texts "")
foreach(role held shared)
    set(${role}_listing "")
    foreach(at IN LISTS ${role}_components)
        set(name "${component_${at}_name}")
        set(origins "")
        foreach(package IN LISTS ${role}_packages_${at})
            query(facts ${dpkg_query} --show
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
            # The SBOM names each source package once, with every binary package that brought it
            # and the licences of the components it holds.
            if(NOT source IN_LIST sbom_sources)
                list(APPEND sbom_sources "${source}")
                set(sbom_version_${source} "${source_version}")
            endif()
            list(APPEND sbom_names_${source} "${name}")
            list(APPEND sbom_licences_${source} "${component_${at}_spdx}")
            list(APPEND sbom_binaries_${source} "${package} ${version}")
            set(kept "${source} (= ${source_version})")
            if(NOT component_${at}_source STREQUAL "-" AND NOT kept IN_LIST built_using)
                list(APPEND built_using "${kept}")
                # A URL spells the + of a Debian version as %2B.
                string(REPLACE "+" "%2B" snapshot_version "${source_version}")
                set(snapshot "https://snapshot.debian.org/package/${source}/${snapshot_version}/")
                fill(notice "${component_${at}_source}")
                string(APPEND source_notices "${notice}")
            endif()
            get_filename_component(copyright_file "${SYSROOT}/usr/share/doc/${package}/copyright" REALPATH)
            if(NOT EXISTS "${copyright_file}")
                fail("${package} has no copyright file")
            endif()
            list(APPEND copyright_files "${copyright_file}")
            if(NOT DEFINED excerpt_from_${at})
                set(excerpt_from_${at} "${copyright_file}")
            endif()
            list(APPEND copyright_lines " ${component_${at}_holder}: ${name}, from ${source} ${source_version}")
        endforeach()
        string(REPLACE ";" ", " origins "${origins}")
        string(APPEND ${role}_listing "- ${name}\n  from: ${origins}\n  licence: ${component_${at}_licence}\n")
        if(role STREQUAL "held")
            if(NOT component_${at}_debian STREQUAL "-")
                list(APPEND licences "${component_${at}_debian}")
            endif()
            if(NOT component_${at}_texts STREQUAL "-")
                string(REPLACE "," ";" texts "${component_${at}_texts}")
                list(APPEND licence_texts ${texts})
            endif()
        endif()
    endforeach()
endforeach()
foreach(list licences copyright_files copyright_lines licence_texts)
    list(REMOVE_DUPLICATES ${list})
endforeach()
list(SORT licence_texts)

# What kind of program it is, which picks the notices' template: it holds components, loads them,
# or both.
if(held_components AND NOT shared_components)
    set(kind static)
elseif(held_components)
    set(kind partly-static)
else()
    set(kind dynamic)
endif()

# THIRD-PARTY-NOTICES.txt. The listings go into the texts without their last line end.
string(REGEX REPLACE "\n$" "" held_listing "${held_listing}")
string(REGEX REPLACE "\n$" "" shared_listing "${shared_listing}")
fill(notices ${kind}.notices.in)
string(APPEND notices "${source_notices}")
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
state(THIRD-PARTY-NOTICES.txt "${notices}")

# The components of the SBOM that packing puts into each package beside the hashes of the program
# it ships: one for each Debian source package of what the program holds, named, versioned and
# given the package URL of that source package, which Debian's security tracker files its
# vulnerabilities under, on the system that built it (its distro, where it has a version).
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/os-release.cmake")
verstamp_os_release(os_id os_version_id)
# A JSON text of TEXT, and a member of the JSON object in OBJECT set to the text VALUE.
function(json_text out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()
function(set_text object member value)
    json_text(value "${value}")
    string(JSON ${object} SET "${${object}}" ${member} "${value}")
    set(${object} "${${object}}" PARENT_SCOPE)
endfunction()
set(sbom_components "[]")
list(SORT sbom_sources)
foreach(source IN LISTS sbom_sources)
    set(version "${sbom_version_${source}}")
    # A package URL spells the : and + of a Debian version as %3A and %2B.
    string(REPLACE ":" "%3A" purl_version "${version}")
    string(REPLACE "+" "%2B" purl_version "${purl_version}")
    set(purl "pkg:deb/${os_id}/${source}@${purl_version}?arch=source")
    if(NOT os_version_id STREQUAL "")
        string(APPEND purl "&distro=${os_id}-${os_version_id}")
    endif()
    foreach(list names licences binaries)
        list(REMOVE_DUPLICATES sbom_${list}_${source})
    endforeach()
    list(JOIN sbom_names_${source} " and " names)
    list(JOIN sbom_licences_${source} " AND " expression)
    set(component "{}")
    set_text(component type library)
    set_text(component bom-ref "${purl}")
    set_text(component name "${source}")
    set_text(component version "${version}")
    set_text(component description "${names}")
    set_text(component purl "${purl}")
    string(JSON component SET "${component}" licenses "[{}]")
    set_text(component "licenses;0;expression" "${expression}")
    # Properties: the binary packages it came in, and that the program holds it, linked statically.
    string(JSON component SET "${component}" properties "[]")
    set(at 0)
    foreach(binary IN LISTS sbom_binaries_${source})
        string(JSON component SET "${component}" properties ${at} "{}")
        set_text(component "properties;${at};name" "verstamp:debian-binary-package")
        set_text(component "properties;${at};value" "${binary}")
        math(EXPR at "${at} + 1")
    endforeach()
    string(JSON component SET "${component}" properties ${at} "{}")
    set_text(component "properties;${at};name" "verstamp:linkage")
    set_text(component "properties;${at};value" "static")
    string(JSON at LENGTH "${sbom_components}")
    string(JSON sbom_components SET "${sbom_components}" ${at} "${component}")
endforeach()
state(sbom-components.json "${sbom_components}\n")

# Which program all of this was read from, so that packing ships that one and no other.
file(SHA256 "${BINARY}" program_sum)
state(program.sha256 "${program_sum}\n")

if(packed)
    # The Debian copyright file: what the program holds of other components in a paragraph of its
    # own, then the License paragraph of each of their licences, in the table's order, each with
    # its excerpt, as a field's continuation lines.
    file(READ "${COPYRIGHT_IN}" copyright)
    string(REPLACE ";" " and " licence_expression "${licences}")
    string(REPLACE ";" "\n" holders "${copyright_lines}")
    fill(files static.copyright.in)
    string(APPEND copyright "${files}")
    set(paragraphs "")
    foreach(at IN LISTS components)
        set(paragraph "${component_${at}_paragraph}")
        if(paragraph STREQUAL "-" OR paragraph IN_LIST paragraphs OR NOT at IN_LIST held_components)
            continue()
        endif()
        list(APPEND paragraphs "${paragraph}")
        set(excerpt "")
        if(NOT component_${at}_excerpt STREQUAL "-")
            string(REPLACE "\\n" "\n" pattern "${component_${at}_excerpt}")
            file(READ "${excerpt_from_${at}}" text)
            if(NOT text MATCHES "${pattern}")
                fail("${excerpt_from_${at}} holds nothing that components.tsv's excerpt for "
                     "${component_${at}_name} matches")
            endif()
            string(REGEX REPLACE "[ \t]+\n" "\n" excerpt "${CMAKE_MATCH_1}")
            # Twice, for a run of blank lines.
            string(REPLACE "\n\n" "\n.\n" excerpt "${excerpt}")
            string(REPLACE "\n\n" "\n.\n" excerpt "${excerpt}")
            string(REPLACE "\n" "\n " excerpt " ${excerpt}")
        endif()
        fill(text "${paragraph}")
        string(APPEND copyright "${text}")
    endforeach()
    state(copyright "${copyright}")

    string(REPLACE ";" ", " built_using "${built_using}")
    state(substvars "verstamp:Built-Using=${built_using}\n")
    file(READ "${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides" override)
    state(lintian-overrides "${override}")
endif()
string(REPLACE ";" "\n" written "${written}")
state(made "${written}\n")
