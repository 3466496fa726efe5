# cpack runs this on each package it has made, before it copies it out and writes its checksum.
#
# CPack already dates every entry at SOURCE_DATE_EPOCH, but it still records things of the machine
# that packs: the owner of the staged files in the .tar.gz and the ZIP, the time zone in the ZIP's
# DOS times, and the umask in the modes of the .deb's ar members. Each is set here to what every
# builder gets, so that anyone can rebuild a package and compare it byte for byte.

# cpack runs its scripts with no policy set, and a plain `cpack -G DEB` sets none before them.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/package-failed.cmake")
if(NOT EXISTS "${verstamp_staged_mark}")
    verstamp_package_failed("staging the files did not finish; its error is above")
endif()

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
get_filename_component(staged_name "${CPACK_TEMPORARY_DIRECTORY}" NAME)
get_filename_component(staging_root "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)

# Every command of a pipe must succeed: gzip ends 0 after a tar that failed.
function(run)
    execute_process(${ARGN} RESULTS_VARIABLE results)
    list(REMOVE_ITEM results 0)
    if(results)
        verstamp_package_failed("normalising ${package} failed (${results}): ${ARGN}")
    endif()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.tar\\.gz$")
        # Packed again from the same staged files by GNU tar: sorted, owned by root, dated at the
        # epoch, nothing writable but by the owner; gzip -n keeps the time out of its header.
        run(COMMAND tar --create --format=gnu --sort=name --numeric-owner --owner=0 --group=0
                        "--mtime=@${epoch}" --mode=u+rw,go=rX -C "${staging_root}" "${staged_name}"
            COMMAND gzip -9n
            OUTPUT_FILE "${package}")
    elseif(package MATCHES "\\.zip$")
        # Packed again by Info-ZIP: the files only, sorted, without the extra fields that would
        # hold the owner, and with DOS times taken in UTC. find lists them by names relative to
        # the staging root, so no character of the build folder's path is read as a pattern.
        run(COMMAND find "${staged_name}" -type f
            COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C sort
            WORKING_DIRECTORY "${staging_root}"
            OUTPUT_FILE "${staging_root}/zip-listing")
        file(STRINGS "${staging_root}/zip-listing" files)
        if(NOT files)
            verstamp_package_failed("no staged file to pack in ${CPACK_TEMPORARY_DIRECTORY}")
        endif()
        file(REMOVE "${package}")
        run(COMMAND touch -h "--date=@${epoch}" ${files} WORKING_DIRECTORY "${staging_root}")
        run(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC0 zip -X -9 -q "${package}" -@
            INPUT_FILE "${staging_root}/zip-listing"
            WORKING_DIRECTORY "${staging_root}")
    elseif(package MATCHES "\\.deb$")
        # Built again by dpkg-deb from what CPack packed, with the Built-Using field that CPack
        # can't write. dpkg-deb makes every member root's, mode 0644 and dated at most at
        # SOURCE_DATE_EPOCH, whoever builds.
        set(unpacked "${staging_root}/deb-rebuild")
        file(REMOVE_RECURSE "${unpacked}")
        run(COMMAND dpkg-deb --raw-extract "${package}" "${unpacked}")
        # Unpacked under the builder's umask: the modes go back to what normalise-modes.cmake
        # gave the staged files.
        run(COMMAND chmod -R u=rwX,go=rX "${unpacked}")
        if(NOT EXISTS "${CPACK_TEMPORARY_DIRECTORY}.built-using")
            verstamp_package_failed("the third-party notices wrote no Built-Using value")
        endif()
        file(READ "${CPACK_TEMPORARY_DIRECTORY}.built-using" built_using)
        if(built_using)
            file(READ "${unpacked}/DEBIAN/control" control)
            string(STRIP "${control}" control)
            file(WRITE "${unpacked}/DEBIAN/control" "${control}\nBuilt-Using: ${built_using}\n")
        endif()
        file(REMOVE "${package}")
        run(COMMAND dpkg-deb --root-owner-group -Zgzip --build "${unpacked}" "${package}"
            OUTPUT_QUIET)
    endif()
endforeach()
