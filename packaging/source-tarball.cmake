# The source release: the commit as git holds it, in one folder, with the commit's time beside it so
# that a build from it, with no git, dates its packages as a build from the clone does.
#   cmake -DSOURCE_DIR=... -DOUT=.../verstamp-X.Y.Z.tar.gz -DFOLDER=verstamp-X.Y.Z -P source-tarball.cmake
# git archive takes modes and times from the commit, never from the checkout, so every build of a
# commit gives the same bytes; tar.umask makes them 0644 and 0755 (git's default leaves them
# group-writable); gzip -n keeps its own time out.
# A failure leaves no tarball and no checksum, of this run or an earlier one.
set(aside "${OUT}.new")
function(fail why)
    file(REMOVE_RECURSE "${OUT}" "${OUT}.sha256" "${aside}")
    message(FATAL_ERROR "No source release: ${why}")
endfunction()
# Every command of a pipe must succeed: gzip ends 0 after a git archive that failed.
function(run what)
    execute_process(${ARGN} RESULTS_VARIABLE results ERROR_VARIABLE error)
    list(REMOVE_ITEM results 0)
    if(results)
        fail("${what} failed (${results}): ${error}")
    endif()
endfunction()
# git trusts the checkout by its real path (commit-time.cmake says why).
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" REALPATH)
get_filename_component(OUT_DIR "${OUT}" DIRECTORY)
# Whatever stops this script, no tarball of an earlier run stays to pass for this one's.
file(REMOVE_RECURSE "${OUT}" "${OUT}.sha256" "${aside}")

# A checkout whose files differ from the commit builds binaries that the commit would not: no
# source release is made from it, so none can be published beside them.
execute_process(
    COMMAND git -c "safe.directory=${SOURCE_DIR}" -C "${SOURCE_DIR}" status --porcelain
            --untracked-files=no
    OUTPUT_VARIABLE changed
    ERROR_VARIABLE error
    RESULT_VARIABLE failed
)
if(failed)
    message(FATAL_ERROR "the source tarball: git status failed in ${SOURCE_DIR}: ${error}")
endif()
if(NOT changed STREQUAL "")
    message(WARNING "No source release: the checkout has uncommitted changes, so the binaries "
                    "built from it are not the commit's. Commit them, or build a clean checkout.")
    return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/commit-time.cmake")
verstamp_commit_time("${SOURCE_DIR}" epoch)
if(NOT epoch)
    message(FATAL_ERROR "the source tarball needs the commit's time from git")
endif()
# Written aside with its checksum; both count once the checksum checks out against the tarball and
# the tarball reads back whole, and only then are they moved into place.
get_filename_component(name "${OUT}" NAME)
file(REMOVE_RECURSE "${aside}")
file(MAKE_DIRECTORY "${aside}")
run("packing ${name}"
    COMMAND git -c "safe.directory=${SOURCE_DIR}" -c tar.umask=0022 -C "${SOURCE_DIR}" archive
            --format=tar "--prefix=${FOLDER}/"
            "--add-virtual-file=${FOLDER}/SOURCE_DATE_EPOCH:${epoch}\n" HEAD
    COMMAND gzip -9n
    OUTPUT_FILE "${aside}/${name}")
run("summing ${name}" COMMAND sha256sum "${name}" WORKING_DIRECTORY "${aside}"
    OUTPUT_FILE "${aside}/${name}.sha256")
run("checking ${name}.sha256" COMMAND sha256sum --check --strict --quiet "${name}.sha256"
    WORKING_DIRECTORY "${aside}")
run("reading ${name} back" COMMAND gzip --test "${aside}/${name}")
foreach(file "${name}" "${name}.sha256")
    file(RENAME "${aside}/${file}" "${OUT_DIR}/${file}" RESULT failed)
    if(failed)
        fail("can't move ${file} into place: ${failed}")
    endif()
endforeach()
file(REMOVE_RECURSE "${aside}")
