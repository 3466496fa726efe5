# Makes every package of the build from contents.tsv, in WORK, then into OUT; cpack-entry.cmake runs
# it, and removes what a failure leaves.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/checked-steps.cmake")
include("${CONFIGURED}")
set(failure_prefix "No package: ")
# Every time in a package is the commit's, else the newest CHANGELOG.md entry's; a caller's own
# SOURCE_DATE_EPOCH wins, as reproducible-builds.org asks.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    commit_time("${SOURCE_DIR}" epoch)
    if(NOT epoch AND EXISTS "${SOURCE_DIR}/SOURCE_DATE_EPOCH") # a source release's, from git
        file(STRINGS "${SOURCE_DIR}/SOURCE_DATE_EPOCH" epoch LIMIT_COUNT 1 REGEX "^[0-9]+$")
    endif()
    if(NOT epoch)
        set(epoch "${RELEASE_EPOCH}")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
# CMake's archive code, which reads the ZIP back, spells names through the locale.
set(ENV{LC_ALL} C.UTF-8)

# Packed only is a build like a release's: one configuration (refused before anything is built),
# whose program is static, as its link's record reads it (VERSTAMP_STATIC only asks for it). The
# build packs what is built: the statements of the last link among it.
if(NOT_PACKED STREQUAL "")
    run("building ${BINARY_DIR}" COMMAND "${CMAKE_COMMAND}" --build "${BINARY_DIR}")
    include("${BINARY_DIR}/verstamp-record.cmake")
    if(NOT LINK_STATIC)
        set(NOT_PACKED "links ${LINK_PROGRAM}")
    endif()
endif()
if(NOT NOT_PACKED STREQUAL "")
    fail("verstamp's packages are made only from a build like a release's, one configuration "
         "linked statically, and ${BINARY_DIR} ${NOT_PACKED}. Configure as a preset does "
         "(cmake --preset release), or install this build with `cmake --install` and package it "
         "with your distribution's own tools.")
endif()
file(REMOVE_RECURSE "${WORK}")
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/contents.tsv" contents REGEX "^[^#]")
foreach(name IN LISTS PACKAGES)
    # A package is of the kind its name ends with, so that no name can go with another kind.
    string(REGEX MATCH "(deb|tar\\.gz|zip)$" kind "${name}")
    string(REPLACE "tar.gz" tgz kind "${kind}")
    set(root "${WORK}/${kind}")
    string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" folder "${name}")
    set(prefix "${root}/${folder}")
    if(kind STREQUAL "deb")
        set(prefix "${root}/usr")
    endif()
    foreach(row IN LISTS contents)
        string(CONFIGURE "${row}" row @ONLY)
        string(REPLACE "\t" ";" row "${row}")
        list(POP_FRONT row kinds mode source destination)
        string(REPLACE "," ";" kinds "${kinds}")
        if(NOT kind IN_LIST kinds)
            continue()
        endif()
        set(path "${prefix}/${destination}")
        if(source MATCHES "/sbom\\.json$")
            # Dated at the epoch (string(TIMESTAMP) reads SOURCE_DATE_EPOCH), its serial a UUID
            # named by the package and the program's SHA-256, in RFC 4122's namespace for URLs.
            string(UUID serial NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8 NAME "${name} ${sha256}" TYPE SHA1)
            string(TIMESTAMP timestamp "%Y-%m-%dT%H:%M:%SZ" UTC)
            file(READ "${source}" bom)
            string(JSON bom SET "${bom}" serialNumber "\"urn:uuid:${serial}\"")
            string(JSON bom SET "${bom}" metadata timestamp "\"${timestamp}\"")
            string(JSON bom SET "${bom}" metadata component hashes "[{\"alg\": \"SHA-256\", \"content\": \"${sha256}\"},
                {\"alg\": \"SHA-512\", \"content\": \"${sha512}\"}]")
            write_checked("${path}" "${bom}\n")
        else()
            place("${source}" "${path}")
        endif()
        if(source MATCHES "/verstamp(\\.exe)?$")
            # The program the statements were read from, stripped by the strip of its machine.
            run("stripping ${path} with ${STRIP}" COMMAND "${STRIP}" "${path}")
            file(SHA256 "${path}" sha256)
            file(SHA512 "${path}" sha512)
        endif()
        run("setting the mode of ${path}" COMMAND chmod "${mode}" "${path}")
    endforeach()
    if(kind STREQUAL "deb")
        # Installed-Size counted from the staging; a warning (a substitution with no value) is a
        # control file other than meant.
        execute_process(
            COMMAND "${CMAKE_COMMAND}" -E env "DEB_HOST_ARCH=${DEBIAN_ARCHITECTURE}"
                    dpkg-gencontrol "-c${PACKAGING_DIR}/control" "-l${PACKAGING_DIR}/changelog"
                    "-T${STATEMENTS_DIR}/substvars" "-P${root}" -O
            WORKING_DIRECTORY "${WORK}" OUTPUT_FILE "${WORK}/control"
            RESULT_VARIABLE failed ERROR_VARIABLE error)
        if(failed OR NOT error STREQUAL "")
            fail("dpkg-gencontrol can't make the control file (${failed}): ${error}")
        endif()
        place("${WORK}/control" "${root}/DEBIAN/control")
        run("listing the files" COMMAND find usr -type f COMMAND sort COMMAND xargs -d "\\n" md5sum
            WORKING_DIRECTORY "${root}" OUTPUT_FILE "${root}/DEBIAN/md5sums")
    endif()
    # Folders and control files 0755 and 0644 whatever the umask, every file dated at the epoch.
    run("setting the modes" COMMAND chmod -R u=rwX,go=rX "${root}")
    run("dating the files" COMMAND find . -exec touch -h "--date=@${epoch}" {} +
        WORKING_DIRECTORY "${root}")

    # Read back by CMake's own archive code (unzip may not be installed), or by dpkg-deb.
    set(unpacked "${WORK}/unpacked/${kind}")
    set(unpack "${CMAKE_COMMAND}" -E chdir "${unpacked}" "${CMAKE_COMMAND}" -E tar xf "${WORK}/${name}")
    if(kind STREQUAL "tgz")
        # tar dates by the epoch itself: it reads times through stat, which a faked clock shifts.
        run("packing ${name}"
            COMMAND tar --create --format=gnu --sort=name --numeric-owner --owner=0 --group=0
                    "--mtime=@${epoch}" -C "${root}" "${folder}"
            COMMAND gzip -9n
            OUTPUT_FILE "${WORK}/${name}")
    elseif(kind STREQUAL "zip")
        # The files only, sorted, no extra fields, DOS times in UTC, named as listed: never as patterns.
        run("listing the files" COMMAND find "${folder}" -type f COMMAND sort
            WORKING_DIRECTORY "${root}" OUTPUT_FILE "${WORK}/zip-listing")
        run("packing ${name}" COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC0 zip -X -9 -q
                                      "${WORK}/${name}" -@
            INPUT_FILE "${WORK}/zip-listing" WORKING_DIRECTORY "${root}")
    else()
        run("packing ${name}" COMMAND dpkg-deb --root-owner-group -Zgzip --build "${root}"
                                      "${WORK}/${name}" OUTPUT_QUIET)
        set(unpack dpkg-deb --raw-extract "${WORK}/${name}" "${unpacked}")
    endif()
    file(MAKE_DIRECTORY "${unpacked}")
    run("unpacking ${name}" COMMAND ${unpack})
    run("comparing ${name} with the files it packs"
        COMMAND diff --recursive --no-dereference "${root}" "${unpacked}")
    sum_and_move("${WORK}" "${OUT}" "${name}")
    message(STATUS "CPack: - package: ${OUT}/${name} generated, with its checksum.")
endforeach()
file(REMOVE_RECURSE "${WORK}")
