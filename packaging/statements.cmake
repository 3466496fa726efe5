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
#   sbom.json                the SBOM, in CycloneDX's JSON, that packing completes with the hashes
#                            of the program it ships: one component for each Debian source package
#                            of what the program holds, and the compiler that made its code
# and, for a Linux program that loads nothing, the one kind that is packed:
#   copyright                the Debian copyright file, with a paragraph for what the program holds
#                            of other components
#   substvars                what dpkg-gencontrol puts into the .deb's control file from
#                            debian/control.in: verstamp:Built-Using and :Static-Built-Using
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
# in the build folder, which may have any name. It is GNU ld's, which configure makes sure of.
if(NOT EXISTS "${MAP}")
    fail("the link map ${MAP} is missing")
endif()
file(READ "${MAP}" map)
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

# The Debian package PACKAGE as DPKG (a dpkg-query command's list) knows it: its version, into
# <out>_version, the source package that built it and its version, into <out>_built_by, and the
# source package whose code it holds, into <out>_source and <out>_source_version. Debian's
# cross toolchains build a machine's packages again under names of their own
# (libgcc-12-dev-riscv64-cross, from gcc-12-cross-ports), each versioned as the source whose code
# it holds, with "crossN" after (12.2.0-13cross1), which their Built-Using names (gcc-12 (=
# 12.2.0-13)): that source is the one advisories are filed under.
function(source_of package dpkg out)
    query(facts ${${dpkg}} --show
        "--showformat=\${Version}|\${source:Package}|\${source:Version}|\${Built-Using}" "${package}")
    string(REPLACE "|" ";" facts "${facts}")
    list(POP_FRONT facts version source source_version built_using)
    set(${out}_built_by "${source} ${source_version}" PARENT_SCOPE)
    string(REPLACE ", " ";" built_using "${built_using}")
    foreach(used IN LISTS built_using)
        if(NOT used MATCHES "^([^ ]+) \\(= ([^)]+)\\)$")
            continue()
        endif()
        set(used_source "${CMAKE_MATCH_1}")
        set(used_version "${CMAKE_MATCH_2}")
        string(FIND "${version}" "${used_version}cross" at)
        string(LENGTH "${used_version}cross" length)
        if(at EQUAL 0)
            string(SUBSTRING "${version}" ${length} -1 suffix)
            if(suffix MATCHES "^[0-9]+$")
                set(source "${used_source}")
                set(source_version "${used_version}")
            endif()
        endif()
    endforeach()
    set(${out}_version "${version}" PARENT_SCOPE)
    set(${out}_source "${source}" PARENT_SCOPE)
    set(${out}_source_version "${source_version}" PARENT_SCOPE)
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

# The SBOM, but for what packing adds of the program as the package ships it (its hashes, and the
# serial number and date they give). Its components are each Debian source package of what the
# program holds, named, versioned and given the package URL of that source package, which Debian's
# security tracker files its vulnerabilities under, on the system that built it; and that system,
# where it has a version (testing and unstable have none), as the operating system that the
# package URLs' distro names: a scanner reads Debian's own fixes from it. They stand at the top,
# where every scanner reads them; the compiler that made the program's code is in formulation,
# what the build used, which no scanner counts as shipped.
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/debian.cmake")
verstamp_os_release(os_id os_version_id)
set(distro "")
if(NOT os_version_id STREQUAL "")
    set(distro "&distro=${os_id}-${os_version_id}")
endif()
# Each value as a JSON string, quoted: NAME VALUE pairs, into json_<NAME>.
function(json_texts)
    while(ARGN)
        list(POP_FRONT ARGN name text)
        string(REPLACE "\\" "\\\\" text "${text}")
        string(REPLACE "\"" "\\\"" text "${text}")
        set(json_${name} "\"${text}\"" PARENT_SCOPE)
    endwhile()
endfunction()
set(bom_components "")
set(bom_refs "")
if(NOT os_version_id STREQUAL "")
    json_texts(id "${os_id}" version "${os_version_id}")
    set(bom_components "{\"type\": \"operating-system\", \"name\": ${json_id}, \"version\": ${json_version}}")
endif()
list(SORT sbom_sources)
foreach(source IN LISTS sbom_sources)
    url_encoded(purl_version "${sbom_version_${source}}")
    foreach(list names licences binaries)
        list(REMOVE_DUPLICATES sbom_${list}_${source})
    endforeach()
    list(JOIN sbom_names_${source} " and " names)
    list(JOIN sbom_licences_${source} " AND " expression)
    json_texts(source "${source}" version "${sbom_version_${source}}" names "${names}"
               expression "${expression}" purl "pkg:deb/${os_id}/${source}@${purl_version}?arch=source${distro}")
    # The binary packages it came in, and that the program holds it, linked statically.
    set(properties "")
    foreach(binary IN LISTS sbom_binaries_${source})
        json_texts(binary "${binary}")
        string(APPEND properties "{\"name\": \"verstamp:debian-binary-package\", \"value\": ${json_binary}}, ")
    endforeach()
    string(CONFIGURE [=[{"type": "library", "bom-ref": @json_purl@, "name": @json_source@,
        "version": @json_version@, "description": @json_names@, "purl": @json_purl@,
        "licenses": [{"expression": @json_expression@}],
        "properties": [@properties@{"name": "verstamp:linkage", "value": "static"}]}]=] component @ONLY)
    string(JOIN ", " bom_components ${bom_components} "${component}")
    string(JOIN ", " bom_refs ${bom_refs} "${json_purl}")
endforeach()
# The compiler: the program that compiles C++ for the driver the build names (GCC's cc1plus; clang
# compiles itself), as the Debian package that installed it on this system, with the source package
# that built it, and the sources its Built-Using names: a cross compiler's GCC.
execute_process(COMMAND "${COMPILER}" -print-prog-name=cc1plus OUTPUT_VARIABLE compiler
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${compiler}")
    set(compiler "${COMPILER}")
endif()
# This system's dpkg is asked, not the system root's.
set(dpkg_query dpkg-query)
set(roots "")
owner_of("${compiler}" compiler)
query(facts dpkg-query --show
    "--showformat=\${Version}|\${Architecture}|\${source:Package} \${source:Version}|\${Built-Using}"
    "${compiler}")
string(REPLACE "|" ";" facts "${facts}")
list(POP_FRONT facts tool_version architecture tool_source tool_built_using)
url_encoded(purl_version "${tool_version}")
json_texts(name "${compiler}" version "${tool_version}" built_by "${tool_source}"
           built_using "${tool_built_using}"
           purl "pkg:deb/${os_id}/${compiler}@${purl_version}?arch=${architecture}${distro}")
set(tool_properties "{\"name\": \"verstamp:debian-source-package\", \"value\": ${json_built_by}}")
if(NOT tool_built_using STREQUAL "")
    string(APPEND tool_properties ", {\"name\": \"verstamp:built-using\", \"value\": ${json_built_using}}")
endif()
# And the packages that the system root was made of, as its record names them, each with the
# SHA-256 of its .deb: what a release is rebuilt from.
set(inputs "")
if(SYSROOT)
    file(STRINGS "${SYSROOT}/debs/packages.tsv" record)
    foreach(input IN LISTS record)
        string(REPLACE "\t" ";" input "${input}")
        list(POP_FRONT input package architecture version sum)
        url_encoded(purl_version "${version}")
        json_texts(input_name "${package}" input_version "${version}" input_sum "${sum}"
                   input_purl "pkg:deb/${os_id}/${package}@${purl_version}?arch=${architecture}${distro}")
        string(APPEND inputs ", {\"type\": \"library\", \"bom-ref\": ${json_input_purl}, "
            "\"name\": ${json_input_name}, \"version\": ${json_input_version}, \"purl\": ${json_input_purl}, "
            "\"hashes\": [{\"alg\": \"SHA-256\", \"content\": ${json_input_sum}}]}")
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
  "formulation": [{"bom-ref": "build", "components": [{"type": "application", "bom-ref": @json_purl@,
    "name": @json_name@, "version": @json_version@, "purl": @json_purl@,
    "properties": [@tool_properties@]}@inputs@]}]
}]=] bom @ONLY)
# Read back as JSON, which CMake writes with its keys sorted.
string(JSON bom SET "${bom}" version 1)
state(sbom.json "${bom}\n")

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
