# cpack runs this on the staged files of each package, before packing them. The archives get the
# third-party notices beside LICENSE; the .deb, which carries its licences in its copyright file,
# gets a paragraph there for the code linked into the program, and its Built-Using value for
# normalise-packages.cmake to write.

# cpack runs its scripts with no policy set, and a plain `cpack -G DEB` sets none before them.
cmake_policy(VERSION 3.25)

set(MAP "${CPACK_VERSTAMP_LINK_MAP}")
set(BINARY_DIR "${CPACK_VERSTAMP_BINARY_DIR}")
set(TITLE "${CPACK_VERSTAMP_NOTICES_TITLE}")
set(HOLDER "${CPACK_VERSTAMP_HOLDER}")
set(STATIC "${CPACK_VERSTAMP_STATIC}")
set(CRLF "${CPACK_VERSTAMP_CRLF}")
set(NOTICES "")
set(COPYRIGHT "")
set(BUILT_USING "")
file(GLOB_RECURSE licences "${CPACK_TEMPORARY_DIRECTORY}/*LICENSE" "${CPACK_TEMPORARY_DIRECTORY}/*LICENSE.txt")
file(GLOB_RECURSE copyrights "${CPACK_TEMPORARY_DIRECTORY}/*copyright")
list(FILTER copyrights INCLUDE REGEX "/doc/verstamp/copyright$")
if(licences)
    list(GET licences 0 licence)
    get_filename_component(beside "${licence}" DIRECTORY)
    set(NOTICES "${beside}/THIRD-PARTY-NOTICES.txt")
endif()
if(copyrights)
    list(GET copyrights 0 COPYRIGHT)
    # Beside the staged files, not among them.
    set(BUILT_USING "${CPACK_TEMPORARY_DIRECTORY}.built-using")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/third-party.cmake")
