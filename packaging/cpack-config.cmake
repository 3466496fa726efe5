# cpack reads this before it makes a package with a generator, and before anything is built.
# Every package comes from pack.cmake, which CPack's External generator runs, with what configure
# found (configured.cmake): another generator would make other bytes, or none, through CPack's own
# archive code.

# cpack runs its scripts with no policy set, and a plain `cpack -G DEB` sets none before them.
cmake_policy(VERSION 3.25)
include("${CPACK_VERSTAMP_CONFIGURED}")
if(NOT CPACK_GENERATOR STREQUAL "External")
    string(REPLACE ";" " and " packages "${PACKAGES}")
    message(FATAL_ERROR "verstamp makes no ${CPACK_GENERATOR} package. It makes ${packages}, with "
                        "its own code: run `cpack` in the build folder with no -G (its generator "
                        "is External).")
endif()
# Packages are made from a build like a release's, and only from one: a package of any other would
# be one that nobody tests as a release, and a distribution packages its own build with its own
# tools.
if(NOT NOT_PACKED STREQUAL "")
    message(FATAL_ERROR "No package: verstamp's packages are made only from a build like a "
                        "release's, one configuration linked statically, and in ${BINARY_DIR} "
                        "${NOT_PACKED}. Configure as a preset does (cmake --preset release), or "
                        "install this build with `cmake --install` and package it with your "
                        "distribution's own tools.")
endif()
# The packages go where cpack puts packages; CPack's External generator writes a description of
# the project beside them, which nobody asked for: that goes into CPack's own folder.
if(CPACK_OUTPUT_FILE_PREFIX)
    set(CPACK_VERSTAMP_OUTPUT "${CPACK_OUTPUT_FILE_PREFIX}")
else()
    set(CPACK_VERSTAMP_OUTPUT "${CPACK_PACKAGE_DIRECTORY}")
endif()
set(CPACK_OUTPUT_FILE_PREFIX "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages")

# Every time in a package is the commit's (git's, or the source tarball's SOURCE_DATE_EPOCH file),
# else the newest CHANGELOG.md entry's date, so that two builds of one commit give the same bytes;
# a caller's own SOURCE_DATE_EPOCH wins, as reproducible-builds.org asks.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch "${RELEASE_EPOCH}")
    set(recorded "${SOURCE_DIR}/SOURCE_DATE_EPOCH")
    if(EXISTS "${recorded}")
        file(STRINGS "${recorded}" recorded_time LIMIT_COUNT 1 REGEX "^[0-9]+$")
        if(recorded_time)
            set(epoch "${recorded_time}")
        endif()
    endif()
    include("${CMAKE_CURRENT_LIST_DIR}/helpers.cmake")
    set(failure_prefix "No package: ")
    commit_time("${SOURCE_DIR}" commit_time)
    if(commit_time)
        set(epoch "${commit_time}")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
