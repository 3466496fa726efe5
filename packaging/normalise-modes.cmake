# cpack runs this on the staged files of each package, before packing them, after
# stage-third-party.cmake.
#
# Directories come out of the staging as the builder's umask makes them: 0700 under umask 077,
# which would ship a /usr/share/doc/verstamp that only root may read, and other bytes than a
# umask-022 build packs. Everything is set to what a package installs: directories and programs
# 0755, every other file 0644.

# cpack runs its scripts with no policy set, and a plain `cpack -G DEB` sets none before them.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/package-failed.cmake")
execute_process(
    COMMAND chmod -R u=rwX,go=rX "${CPACK_TEMPORARY_DIRECTORY}"
    RESULT_VARIABLE failed
)
if(failed)
    verstamp_package_failed("cannot set the modes of the staged files in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
