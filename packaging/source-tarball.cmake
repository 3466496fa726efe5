# The source release: the commit as git holds it, in one folder, with the commit's time beside it so
# that a build from it, with no git, dates its packages as a build from the clone does.
#   cmake -DSOURCE_DIR=... -DOUT=.../verstamp-X.Y.Z.tar.gz -DFOLDER=verstamp-X.Y.Z -P source-tarball.cmake
# git archive takes modes and times from the commit, never from the checkout, so every build of a
# commit gives the same bytes; tar.umask makes them 0644 and 0755 (git's default leaves them
# group-writable); gzip -n keeps its own time out.
# Every command of a pipe must succeed: gzip ends 0 after a git archive that failed.
function(run)
    execute_process(${ARGN} RESULTS_VARIABLE results)
    list(REMOVE_ITEM results 0)
    if(results)
        file(REMOVE "${OUT}" "${OUT}.sha256")
        message(FATAL_ERROR "the source tarball failed (${results}): ${ARGN}")
    endif()
endfunction()
# git trusts the checkout by its real path (commit-time.cmake says why).
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" REALPATH)
# Whatever stops this script, no tarball of an earlier run stays to pass for this one's.
file(REMOVE "${OUT}" "${OUT}.sha256")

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
run(COMMAND git -c "safe.directory=${SOURCE_DIR}" -c tar.umask=0022 -C "${SOURCE_DIR}" archive
            --format=tar "--prefix=${FOLDER}/"
            "--add-virtual-file=${FOLDER}/SOURCE_DATE_EPOCH:${epoch}\n" HEAD
    COMMAND gzip -9n
    OUTPUT_FILE "${OUT}")
file(SHA256 "${OUT}" sum)
get_filename_component(name "${OUT}" NAME)
file(WRITE "${OUT}.sha256" "${sum}  ${name}\n")
