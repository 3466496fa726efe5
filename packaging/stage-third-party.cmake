# cpack runs this on the staged files of each package, before packing them. The archives get the
# third-party notices beside LICENSE; the .deb, which carries its licences in its copyright file,
# gets a paragraph there for the code linked into the program, and its Built-Using value for
# normalise-packages.cmake to write.

# cpack runs its scripts with no policy set, and a plain `cpack -G DEB` sets none before them.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/package-failed.cmake")
file(REMOVE "${verstamp_staged_mark}")

set(MAP "${CPACK_VERSTAMP_LINK_MAP}")
set(BINARY_DIR "${CPACK_VERSTAMP_BINARY_DIR}")
set(TITLE "${CPACK_VERSTAMP_NOTICES_TITLE}")
set(HOLDER "${CPACK_VERSTAMP_HOLDER}")
set(STATIC "${CPACK_VERSTAMP_STATIC}")
set(CRLF "${CPACK_VERSTAMP_CRLF}")
set(LICENCE_NAME "${CPACK_VERSTAMP_LICENCE_NAME}")
set(NOTICES "")
set(COPYRIGHT "")
set(BUILT_USING "")

# The staged files by the names the build gave them: the .deb installs under its prefix, /usr.
set(doc_dir "${CPACK_TEMPORARY_DIRECTORY}")
if(NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/")
    string(APPEND doc_dir "${CPACK_PACKAGING_INSTALL_PREFIX}")
endif()
string(APPEND doc_dir "/${CPACK_VERSTAMP_DOC_DIR}")
if(CPACK_GENERATOR STREQUAL "DEB")
    set(COPYRIGHT "${doc_dir}/copyright")
    set(staged "${COPYRIGHT}")
    # Beside the staged files, not among them.
    set(BUILT_USING "${CPACK_TEMPORARY_DIRECTORY}.built-using")
else()
    set(staged "${doc_dir}/${LICENCE_NAME}")
    set(NOTICES "${doc_dir}/THIRD-PARTY-NOTICES.txt")
endif()
if(NOT EXISTS "${staged}")
    verstamp_package_failed("the staged files lack ${staged}")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/third-party.cmake")
# Reached only when every step above succeeded: cpack runs the next script even after an error
# here, so the mark, not the order, tells normalise-packages.cmake that the staging is whole.
file(WRITE "${verstamp_staged_mark}" "")
