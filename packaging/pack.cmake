# Makes every package of the build, whole or not at all, for `cpack` and the workflows' package
# step (CPack's External generator runs it). Each is staged from `cmake --install` and the
# statements of the build's last link, with the program they were read from, stripped, packed by
# GNU tar, dpkg-deb or Info-ZIP to the same bytes on every build of a commit, and written aside with
# its checksum. Both move into place once the package, unpacked again, holds the staged files, each
# name and byte (diff -r; modes are set before).

# cpack runs its scripts with no policy set, and has read what configure found (cpack-config.cmake).
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/helpers.cmake")
if(CMAKE_SCRIPT_MODE_FILE)
    include("${CONFIGURED}")
else()
    set(out "${CPACK_VERSTAMP_OUTPUT}")
    set(work "${CPACK_TOPLEVEL_DIRECTORY}/verstamp")
endif()
# A failure leaves none of the build's packages: not the one being made, not one of an earlier run
# that would pass for this build's, nor a checksum of either.
set(failure_prefix "No package: ")
set(failure_leaves "${work}")
foreach(name IN LISTS PACKAGES)
    list(APPEND failure_leaves "${out}/${name}" "${out}/${name}.sha256")
endforeach()
# cpack runs this as a project's code, where an error that a command reports itself (file(WRITE) on
# a full disk) does not stop it: packing runs as a script of its own, which any error stops.
if(NOT CMAKE_SCRIPT_MODE_FILE)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DCONFIGURED=${CPACK_VERSTAMP_CONFIGURED}"
                            "-Dout=${out}" "-Dwork=${work}" -P "${CMAKE_CURRENT_LIST_FILE}"
                    RESULT_VARIABLE failed)
    if(failed)
        fail("packing stopped (${failed}), as said above")
    endif()
    return()
endif()
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
# CMake's archive code, which reads the ZIP back, spells file names through the locale, and the
# POSIX locale has no letter outside ASCII, which a build folder's name may hold.
set(ENV{LC_ALL} C.UTF-8)

# The build as it stands, the statements of its last link among it: cpack packs what is built.
run("building ${BINARY_DIR}" COMMAND "${CMAKE_COMMAND}" --build "${BINARY_DIR}")
# Static is read from the program (its link's record): VERSTAMP_STATIC only asks for it.
include("${BINARY_DIR}/verstamp-record.cmake")
if(NOT LINK_STATIC)
    fail("verstamp's packages are made only from a build like a release's, one configuration "
         "linked statically, and ${BINARY_DIR} links ${LINK_PROGRAM}. Configure as a preset does "
         "(cmake --preset release), or install this build with `cmake --install` and package it "
         "with your distribution's own tools.")
endif()
file(REMOVE_RECURSE "${work}")

foreach(name IN LISTS PACKAGES)
    # A package is of the kind its name ends with, so that no name can go with another kind.
    set(kind ZIP)
    if(name MATCHES "\\.deb$")
        set(kind DEB)
    elseif(name MATCHES "\\.tar\\.gz$")
        set(kind TGZ)
    endif()
    set(unpack_after "")
    set(root "${work}/${kind}")
    string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" folder "${name}")
    if(kind STREQUAL "DEB")
        set(prefix "${root}/usr")
    else()
        set(prefix "${root}/${folder}")
    endif()
    set(doc "${prefix}/${DOC_DIR}")
    set(install "${CMAKE_COMMAND}" --install "${BINARY_DIR}" --prefix "${prefix}" --component)
    run("installing the program" COMMAND ${install} tool OUTPUT_QUIET)
    # The program that the statements were read from at its link, stripped with the strip that the
    # build found for its machine.
    run("stripping ${PROGRAM} with ${STRIP}" COMMAND "${STRIP}" "${prefix}/${PROGRAM}")
    # The SBOM: the statements', with the hashes of the program shipped, dated at the epoch
    # (string(TIMESTAMP) reads SOURCE_DATE_EPOCH), its serial a UUID named by the package and the
    # program's SHA-256 in RFC 4122's namespace for URLs, its keys sorted by CMake's JSON writer.
    file(SHA256 "${prefix}/${PROGRAM}" sha256)
    file(SHA512 "${prefix}/${PROGRAM}" sha512)
    string(UUID serial NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8 NAME "${name} ${sha256}" TYPE SHA1)
    string(TIMESTAMP timestamp "%Y-%m-%dT%H:%M:%SZ" UTC)
    file(READ "${STATEMENTS_DIR}/sbom.json" bom)
    string(JSON bom SET "${bom}" serialNumber "\"urn:uuid:${serial}\"")
    string(JSON bom SET "${bom}" metadata timestamp "\"${timestamp}\"")
    string(JSON bom SET "${bom}" metadata component hashes "[{\"alg\": \"SHA-256\", \"content\": \"${sha256}\"},
        {\"alg\": \"SHA-512\", \"content\": \"${sha512}\"}]")
    write_checked("${doc}/verstamp.cdx.json" "${bom}\n")
    if(kind STREQUAL "DEB")
        # The .deb carries its licences in its copyright file, and its control file says the rest.
        place("${STATEMENTS_DIR}/copyright" "${doc}/copyright")
        place("${CHANGELOG}.gz" "${doc}/changelog.gz")
        place("${STATEMENTS_DIR}/lintian-overrides" "${prefix}/share/lintian/overrides/verstamp")
        # dpkg-gencontrol's control file, from the template and the statements' substvars, for the
        # program's machine, with Installed-Size counted from the staged files.
        execute_process(
            COMMAND "${CMAKE_COMMAND}" -E env "DEB_HOST_ARCH=${DEBIAN_ARCHITECTURE}"
                    dpkg-gencontrol "-c${CONTROL}" "-l${CHANGELOG}"
                    "-T${STATEMENTS_DIR}/substvars" "-P${root}" -O
            WORKING_DIRECTORY "${work}" OUTPUT_FILE "${work}/control"
            RESULT_VARIABLE failed ERROR_VARIABLE error)
        # A warning (a substitution with no value, say) is a control file other than meant.
        if(failed OR NOT error STREQUAL "")
            fail("dpkg-gencontrol can't make the control file (${failed}): ${error}")
        endif()
        place("${work}/control" "${root}/DEBIAN/control")
        run("listing the files" COMMAND find usr -type f COMMAND sort COMMAND xargs -d "\\n" md5sum
            WORKING_DIRECTORY "${root}" OUTPUT_FILE "${root}/DEBIAN/md5sums")
    else()
        run("installing the licence" COMMAND ${install} licence OUTPUT_QUIET)
        place("${STATEMENTS_DIR}/THIRD-PARTY-NOTICES.txt" "${doc}/THIRD-PARTY-NOTICES.txt")
    endif()
    # Whatever the builder's umask and the files' dates: folders and programs 0755, other files
    # 0644, each dated at the epoch, as zip takes them (dpkg-deb clamps times itself).
    run("setting the modes" COMMAND chmod -R u=rwX,go=rX "${root}")
    run("dating the files" COMMAND find . -exec touch -h "--date=@${epoch}" {} +
        WORKING_DIRECTORY "${root}")

    if(kind STREQUAL "TGZ")
        # Sorted, owned by root, dated at the epoch by tar itself, which reads times through stat,
        # which a faked clock (CI's rebuild) shifts; gzip -n keeps its own time out.
        run("packing ${name}"
            COMMAND tar --create --format=gnu --sort=name --numeric-owner --owner=0 --group=0
                    "--mtime=@${epoch}" -C "${root}" "${folder}"
            COMMAND gzip -9n
            OUTPUT_FILE "${work}/${name}")
        set(unpack tar -xzf "${work}/${name}" -C)
    elseif(kind STREQUAL "ZIP")
        # The files only, sorted, with no extra fields (the owner) and DOS times in UTC; named
        # relative to the staging, so that no character of the folder's path is read as a pattern.
        run("listing the files" COMMAND find "${folder}" -type f COMMAND sort
            WORKING_DIRECTORY "${root}" OUTPUT_FILE "${work}/zip-listing")
        run("packing ${name}" COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC0 zip -X -9 -q
                                      "${work}/${name}" -@
            INPUT_FILE "${work}/zip-listing" WORKING_DIRECTORY "${root}")
        # CMake's own archive code reads ZIPs: unzip may not be installed.
        set(unpack "${CMAKE_COMMAND}" -E chdir)
        set(unpack_after "${CMAKE_COMMAND}" -E tar xf "${work}/${name}")
    else()
        # dpkg-deb makes every member root's.
        run("packing ${name}" COMMAND dpkg-deb --root-owner-group -Zgzip --build "${root}"
                                      "${work}/${name}" OUTPUT_QUIET)
        set(unpack dpkg-deb --raw-extract "${work}/${name}")
    endif()

    # Read back whole: the checksum against the package, and the package against the staging.
    write_checksum("${work}" "${name}")
    file(MAKE_DIRECTORY "${work}/unpacked/${kind}")
    run("unpacking ${name}" COMMAND ${unpack} "${work}/unpacked/${kind}" ${unpack_after})
    run("comparing ${name} with the files it packs"
        COMMAND diff --recursive --no-dereference "${root}" "${work}/unpacked/${kind}")

    move_into_place("${work}" "${out}" "${name}")
    message(STATUS "CPack: - package: ${out}/${name} generated, with its checksum.")
endforeach()
file(REMOVE_RECURSE "${work}")
