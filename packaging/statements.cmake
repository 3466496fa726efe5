# The statements: what the packages say of verstamp, read at each link from what it made: the
# link's record of what it read and of the program (cmake/link-record.cmake), and the Debian
# packages that installed each file the linker took from outside the build (or from a cross
# build's system root), never from a flag or a list of machines.
#   cmake -DCONFIGURED=.../configured.cmake -DRECORD=... -DOUT=... -P statements.cmake
# writes, in OUT, each file read back whole before it counts:
#   THIRD-PARTY-NOTICES.txt  each component the program holds or loads, its version and licence,
#                            then the copyright files of its packages and the licences' texts
#   sbom.json                the SBOM, which packing completes with the hashes of what it ships
# and, for a static Linux program, the one kind that is packed: copyright (the Debian
# copyright file), substvars (dpkg-gencontrol's verstamp:Built-Using and :Static-Built-Using) and
# lintian-overrides; and last, made, the list of those it wrote, which the build waits for.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/helpers.cmake")
include("${CONFIGURED}")
# The build's packages hold the program of an earlier link, and go first: whatever stops this
# script, CMake's own error on a write among it, leaves none beside the error.
foreach(name IN LISTS PACKAGES)
    file(REMOVE "${BINARY_DIR}/${name}" "${BINARY_DIR}/${name}.sha256")
endforeach()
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
# component_<row>_<field>, rows counted from 1 (never CMake's false "0"), in the table's order.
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
    if(NOT values STREQUAL "" OR "${component_${at}_spdx}" STREQUAL "")
        fail("components.tsv: the row '${row}' does not hold the table's ${field_count} fields")
    endif()
    list(APPEND components ${at})
endforeach()

# The files the link took from outside the build, each in its role, and what the program is: its
# link's record (cmake/link-record.cmake).
include("${RECORD}")
set(held "${LINK_HELD}")
set(start_up "${LINK_START_UP}")
set(shared "${LINK_SHARED}")
# Every program holds or loads the C library at least: a record that yields nothing was misread.
if(NOT held AND NOT shared)
    fail("${RECORD} names no file from outside the build that the program holds or loads")
endif()

# A build for another machine links its system root alone (cmake/sysroot-link.cmake judged this
# link so), whose own dpkg database is asked instead of the system's.
set(dpkg_query dpkg-query)
set(roots "")
if(SYSROOT)
    list(APPEND dpkg_query "--root=${SYSROOT}")
    get_filename_component(real_root "${SYSROOT}" REALPATH)
    set(roots "${SYSROOT}" "${real_root}")
endif()

# The package that installed a file. dpkg knows a file only by the name its package gave it, which
# with /usr merged may be under /lib where the linker found it under /usr/lib, or through "..", or
# a link: each spelling is asked, the link's target first.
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

# Only a static Linux program is packed: one that holds the C library, or its statements would hide
# it. Its architecture, as configure named it, must be that of the packages of its start-up
# objects, as dpkg says (libc6-dev:armhf) or a cross toolchain's name does (libgcc-12-dev-armhf-cross).
set(packed NO)
if(NOT WINDOWS AND LINK_STATIC)
    set(packed YES)
    if(NOT start_up OR NOT held MATCHES "/libc\\.a(;|$)")
        fail("${RECORD} names no start-up object or no C library (libc.a) that the static program "
             "holds")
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

# Each role's components (their rows), in the order of the files that brought them, and the
# packages they came from as <role>_packages_<row>, those of the start-up objects among what the
# program holds, which come with the same libraries.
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

# A Debian version as a URL spells it: its + and : as %2B and %3A.
function(url_encoded out version)
    string(REPLACE "+" "%2B" version "${version}")
    string(REPLACE ":" "%3A" version "${version}")
    set(${out} "${version}" PARENT_SCOPE)
endfunction()

# A template in templates/, its @NAME@s replaced by this script's values, and nothing else.
function(fill out template)
    file(READ "${CMAKE_CURRENT_LIST_DIR}/templates/${template}" text)
    string(CONFIGURE "${text}" text @ONLY)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The Debian package PACKAGE as DPKG (a dpkg-query command's list) knows it, as <out>_version,
# _architecture, _built_using, _built_by (the source package that built it, and its version), and
# _source and _source_version: the source whose code it holds. Debian's cross toolchains build a
# machine's packages again under names of their own (libgcc-12-dev-riscv64-cross, from
# gcc-12-cross-ports), versioned as that source with "crossN" after (12.2.0-13cross1), which their
# Built-Using names (gcc-12 (= 12.2.0-13)): the source that advisories are filed under.
function(source_of package dpkg out)
    query(facts ${${dpkg}} --show "--showformat=\${Version}|\${Architecture}|\${Built-Using}|\${source:Package}|\${source:Version}" "${package}")
    string(REPLACE "|" ";" facts "${facts}")
    list(POP_FRONT facts version architecture built_using source source_version)
    foreach(field version architecture built_using)
        set(${out}_${field} "${${field}}" PARENT_SCOPE)
    endforeach()
    set(${out}_built_by "${source} ${source_version}" PARENT_SCOPE)
    if(version MATCHES "^(.+)cross[0-9]+$")
        set(built_from "${CMAKE_MATCH_1}")
        string(REPLACE ", " ";" built_using "${built_using}")
        foreach(used IN LISTS built_using)
            string(REPLACE " (= ${built_from})" "" name "${used}")
            if(NOT name STREQUAL used)
                set(source "${name}")
                set(source_version "${built_from}")
            endif()
        endforeach()
    endif()
    set(${out}_source "${source}" PARENT_SCOPE)
    set(${out}_source_version "${source_version}" PARENT_SCOPE)
endfunction()

# What each component's row says of it, over the packages it came from: for what the program
# holds, its Debian licence and holder, its source where that must stay available, its packages'
# copyright files (its excerpt from the first), and the texts of its licences.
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
            source_of("${package}" dpkg_query from)
            set(version "${from_version}")
            set(source "${from_source}")
            set(source_version "${from_source_version}")
            set(origin "${package} ${version} (Debian source package ${from_built_by})")
            if(NOT from_built_by STREQUAL "${source} ${source_version}")
                string(APPEND origin ", built from ${source} ${source_version}")
            endif()
            list(APPEND origins "${origin}")
            if(role STREQUAL "shared")
                continue()
            endif()
            # The SBOM names each source once, with the binary packages and licences it brings.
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
                url_encoded(snapshot_version "${source_version}")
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

# The SBOM, but for what packing adds of the program it ships. At the top, where every scanner reads
# them: each Debian source of what the program holds, by the package URL that Debian's security
# tracker files it under, and the system that built it, where it has a version (testing and
# unstable have none), as the operating system that the URLs' distro names, whose fixes scanners
# then count. In formulation, which no scanner counts as shipped: the compiler, the other tools
# and the system root's packages. Its texts (Debian's names and versions, components.tsv's) hold no quote or
# backslash; one would break the JSON, which CMake's reading of it at the end refuses.
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/debian.cmake")
verstamp_os_release(os_id os_version_id)
set(distro "")
set(bom_components "")
if(NOT os_version_id STREQUAL "")
    set(distro "&distro=${os_id}-${os_version_id}")
    set(bom_components "{\"type\": \"operating-system\", \"name\": \"${os_id}\", \"version\": \"${os_version_id}\"}")
endif()
set(bom_refs "")
list(SORT sbom_sources)
foreach(source IN LISTS sbom_sources)
    set(version "${sbom_version_${source}}")
    url_encoded(purl_version "${version}")
    set(purl "pkg:deb/${os_id}/${source}@${purl_version}?arch=source${distro}")
    foreach(list names licences binaries)
        list(REMOVE_DUPLICATES sbom_${list}_${source})
    endforeach()
    list(JOIN sbom_names_${source} " and " names)
    list(JOIN sbom_licences_${source} " AND " expression)
    # The binary packages it came in, and that the program holds it, linked statically.
    set(properties "")
    foreach(binary IN LISTS sbom_binaries_${source})
        string(APPEND properties "{\"name\": \"verstamp:debian-binary-package\", \"value\": \"${binary}\"}, ")
    endforeach()
    string(CONFIGURE [=[{"type": "library", "bom-ref": "@purl@", "name": "@source@",
        "version": "@version@", "description": "@names@", "purl": "@purl@",
        "licenses": [{"expression": "@expression@"}],
        "properties": [@properties@{"name": "verstamp:linkage", "value": "static"}]}]=] component @ONLY)
    string(JOIN ", " bom_components ${bom_components} "${component}")
    string(JOIN ", " bom_refs ${bom_refs} "\"${purl}\"")
endforeach()
# The compiler: the program that compiles C++ for the driver the build names (GCC's cc1plus; clang
# compiles itself), as the Debian package that installed it on this system (whose dpkg is asked
# now, not the root's), with the source that built it and those its Built-Using names.
execute_process(COMMAND "${COMPILER}" -print-prog-name=cc1plus OUTPUT_VARIABLE compiler
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${compiler}")
    set(compiler "${COMPILER}")
endif()
set(dpkg_query dpkg-query)
set(roots "")
owner_of("${compiler}" compiler)
source_of("${compiler}" dpkg_query tool)
url_encoded(purl_version "${tool_version}")
set(used "pkg:deb/${os_id}/${compiler}@${purl_version}?arch=${tool_architecture}${distro}")
string(CONFIGURE [=[{"type": "application", "bom-ref": "@used@", "name": "@compiler@",
    "version": "@tool_version@", "purl": "@used@", "properties": [
    {"name": "verstamp:debian-source-package", "value": "@tool_built_by@"}]}]=] used @ONLY)
if(NOT tool_built_using STREQUAL "")
    string(JSON used SET "${used}" properties 1 "{\"name\": \"verstamp:built-using\", \"value\": \"${tool_built_using}\"}")
endif()
# The other programs whose versions shape the program's bytes or the package's, each as the Debian
# package that installed it, with the programs it gives: the linker and strip, CMake, which writes
# the SBOM and runs packing, and the packers.
execute_process(COMMAND "${COMPILER}" -print-prog-name=ld OUTPUT_VARIABLE linker
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(programs "${linker}" "${STRIP}" "${CMAKE_COMMAND}")
if(WINDOWS)
    list(APPEND programs zip)
else()
    list(APPEND programs dpkg-deb dpkg-gencontrol tar gzip)
endif()
set(tool_packages "")
foreach(program IN LISTS programs)
    unset(path)
    if(IS_ABSOLUTE "${program}")
        set(path "${program}")
    else()
        find_program(path "${program}" NO_CACHE REQUIRED)
    endif()
    owner_of("${path}" package)
    list(APPEND tool_packages "${package}")
    get_filename_component(name "${program}" NAME)
    list(APPEND tool_programs_${package} "${name}")
endforeach()
list(REMOVE_DUPLICATES tool_packages)
foreach(package IN LISTS tool_packages)
    source_of("${package}" dpkg_query tool)
    url_encoded(purl_version "${tool_version}")
    set(purl "pkg:deb/${os_id}/${package}@${purl_version}?arch=${tool_architecture}${distro}")
    list(JOIN tool_programs_${package} " " names)
    string(APPEND used ", {\"type\": \"application\", \"bom-ref\": \"${purl}\", \"name\": \"${package}\", "
        "\"version\": \"${tool_version}\", \"purl\": \"${purl}\", \"properties\": [{\"name\": "
        "\"verstamp:programs\", \"value\": \"${names}\"}]}")
endforeach()
if(SYSROOT)
    file(STRINGS "${SYSROOT}/debs/packages.tsv" record)
    foreach(input IN LISTS record)
        string(REPLACE "\t" ";" input "${input}")
        list(POP_FRONT input package architecture version sum)
        url_encoded(purl_version "${version}")
        set(purl "pkg:deb/${os_id}/${package}@${purl_version}?arch=${architecture}${distro}")
        string(APPEND used ", {\"type\": \"library\", \"bom-ref\": \"${purl}\", \"name\": \"${package}\", "
            "\"version\": \"${version}\", \"purl\": \"${purl}\", \"hashes\": [{\"alg\": \"SHA-256\", \"content\": \"${sum}\"}]}")
    endforeach()
endif()
string(CONFIGURE [=[{
  "$schema": "http://cyclonedx.org/schema/bom-1.6.schema.json",
  "bomFormat": "CycloneDX",
  "specVersion": "1.6",
  "version": 1,
  "metadata": {"component": {"type": "application", "bom-ref": "verstamp", "name": "verstamp",
    "version": "@VERSION@", "licenses": [{"license": {"id": "@LICENCE@"}}]}},
  "components": [@bom_components@],
  "dependencies": [{"ref": "verstamp", "dependsOn": [@bom_refs@]}],
  "compositions": [{"aggregate": "incomplete", "assemblies": ["verstamp"]}],
  "formulation": [{"bom-ref": "build", "components": [@used@]}]
}]=] bom @ONLY)
string(JSON bom SET "${bom}" version 1)
state(sbom.json "${bom}\n")

if(packed)
    # The Debian copyright file: what the program holds in a paragraph of its own, then each
    # licence's License paragraph, in the table's order, with its excerpt as continuation lines.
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

    # Built-Using names the sources whose licences ask that they stay available; Static-Built-Using
    # every source whose code the program holds, for the rebuilds that a fix to one of them asks.
    set(static_built_using "")
    foreach(source IN LISTS sbom_sources)
        list(APPEND static_built_using "${source} (= ${sbom_version_${source}})")
    endforeach()
    list(JOIN built_using ", " built_using)
    list(JOIN static_built_using ", " static_built_using)
    state(substvars "verstamp:Built-Using=${built_using}\nverstamp:Static-Built-Using=${static_built_using}\n")
    file(READ "${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides" override)
    state(lintian-overrides "${override}")
endif()
string(REPLACE ";" "\n" written "${written}")
state(made "${written}\n")
