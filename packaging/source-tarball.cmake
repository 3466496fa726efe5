# The source release: the commit as git holds it, in one folder, with the commit's time beside it so
# that a build from it, with no git, dates its packages as a build from the clone does.
#   cmake -DSOURCE_DIR=... -DOUT=.../verstamp-X.Y.Z.tar.gz -DFOLDER=verstamp-X.Y.Z -P source-tarball.cmake
# git archive takes modes and times from the commit, never from the checkout, so every build of a
# commit gives the same bytes; tar.umask makes them 0644 and 0755 (git's default leaves them
# group-writable); gzip -n keeps its own time out.
include("${CMAKE_CURRENT_LIST_DIR}/checked-steps.cmake")
# A failure leaves no tarball and no checksum, of this run or an earlier one.
set(aside "${OUT}.new")
set(failure_prefix "No source release: ")
set(failure_leaves "${OUT}" "${OUT}.sha256" "${aside}")
get_filename_component(OUT_DIR "${OUT}" DIRECTORY)
# Whatever stops this script, no tarball of an earlier run stays to pass for this one's.
file(REMOVE_RECURSE ${failure_leaves})

# A checkout whose files differ from the commit builds binaries that the commit would not: no
# source release is made from it, so none can be published beside them.
ask_git(changed "${SOURCE_DIR}" status --porcelain --untracked-files=no)
if(NOT changed STREQUAL "")
    message(WARNING "No source release: the checkout has uncommitted changes, so the binaries "
                    "built from it are not the commit's. Commit them, or build a clean checkout.")
    return()
endif()

# There is git history here, so git gives the commit's time, or commit_time stops with its words.
commit_time("${SOURCE_DIR}" epoch)
# Written aside with its checksum; both count once the tarball reads back whole, and only then are
# they moved into place.
get_filename_component(name "${OUT}" NAME)
file(MAKE_DIRECTORY "${aside}")
git_in("${SOURCE_DIR}" git)
run("packing ${name}"
    COMMAND ${git} -c tar.umask=0022 archive --format=tar "--prefix=${FOLDER}/"
            "--add-virtual-file=${FOLDER}/SOURCE_DATE_EPOCH:${epoch}\n" HEAD
    COMMAND gzip -9n
    OUTPUT_FILE "${aside}/${name}")
write_checksum("${aside}" "${name}")
run("reading ${name} back" COMMAND gzip --test "${aside}/${name}")
move_into_place("${aside}" "${OUT_DIR}" "${name}")
file(REMOVE_RECURSE "${aside}")
