# cpack reads this once for each package it makes, before making it.

# cpack runs its scripts with no policy set, and a plain `cpack -G DEB` sets none before them.
cmake_policy(VERSION 3.25)

# The components that go into this package (see packaging/CMakeLists.txt).
list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_dir)
if(CPACK_GENERATOR STREQUAL "DEB")
    set(beside_the_tool debian)
else()
    set(beside_the_tool licence)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${build_dir};verstamp;tool;/;${build_dir};verstamp;${beside_the_tool};/")

# Every time in a package is the commit's, so that two builds of one commit, anywhere and at any
# time, give the same bytes. The source tarball carries the commit's time in SOURCE_DATE_EPOCH;
# without either, the newest CHANGELOG.md entry's date stands in. A caller's own
# SOURCE_DATE_EPOCH wins, as reproducible-builds.org asks.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch "${CPACK_VERSTAMP_RELEASE_EPOCH}")
    set(recorded "${CPACK_VERSTAMP_SOURCE_DIR}/SOURCE_DATE_EPOCH")
    if(EXISTS "${recorded}")
        file(STRINGS "${recorded}" recorded_time LIMIT_COUNT 1 REGEX "^[0-9]+$")
        if(recorded_time)
            set(epoch "${recorded_time}")
        endif()
    endif()
    include("${CMAKE_CURRENT_LIST_DIR}/commit-time.cmake")
    verstamp_commit_time("${CPACK_VERSTAMP_SOURCE_DIR}" commit_time)
    if(commit_time)
        set(epoch "${commit_time}")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
