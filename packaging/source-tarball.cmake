# The source release, OUT: the commit in the folder FOLDER, with the commit's time beside it, which
# dates the packages of a build from it as the clone's are.
include("${CMAKE_CURRENT_LIST_DIR}/checked-steps.cmake")
set(aside "${OUT}.new")
set(failure_prefix "No source release: ")
set(failure_leaves "${OUT}" "${OUT}.sha256" "${aside}")
get_filename_component(OUT_DIR "${OUT}" DIRECTORY)
file(REMOVE_RECURSE ${failure_leaves})

# A checkout whose files differ from the commit builds binaries that the commit would not.
ask_git(changed "${SOURCE_DIR}" status --porcelain --untracked-files=no)
if(NOT changed STREQUAL "")
    message(WARNING "No source release: the checkout has uncommitted changes, so the binaries "
                    "built from it are not the commit's. Commit them, or build a clean checkout.")
    return()
endif()

# git archive takes modes and times from the commit, never from the checkout; tar.umask makes them
# 0644 and 0755 (git's default leaves them group-writable); gzip -n keeps its own time out.
commit_time("${SOURCE_DIR}" epoch)
get_filename_component(name "${OUT}" NAME)
file(MAKE_DIRECTORY "${aside}")
ask_git(archived "${SOURCE_DIR}" -c tar.umask=0022 archive --format=tar "--prefix=${FOLDER}/"
        "--add-virtual-file=${FOLDER}/SOURCE_DATE_EPOCH:${epoch}\n" "--output=${aside}/${FOLDER}.tar" HEAD)
run("packing ${name}" COMMAND gzip -9nc "${aside}/${FOLDER}.tar" OUTPUT_FILE "${aside}/${name}")
file(REMOVE "${aside}/${FOLDER}.tar")
run("reading ${name} back" COMMAND gzip --test "${aside}/${name}")
sum_and_move("${aside}" "${OUT_DIR}" "${name}")
file(REMOVE_RECURSE "${aside}")
