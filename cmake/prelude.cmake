# A build inside the checkout would scatter generated files among the sources.
if(CMAKE_SOURCE_DIR STREQUAL CMAKE_BINARY_DIR)
    message(
        FATAL_ERROR
        "In-source builds are not supported. Use a preset instead, e.g.: cmake --workflow --preset dev"
    )
endif()

# CMake reads a list's "[" up to its "]" as one element, so a folder's path with a bracket that
# pairs with none joins the names after it: CMake 3.25's generate step stops with "Cannot find
# source file" on two names joined by ";". Such a path is refused here, before anything is built.
foreach(folder "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
    string(REGEX REPLACE "[^][]" "" brackets "${folder}")
    while(brackets MATCHES "\\[\\]")
        string(REPLACE "[]" "" brackets "${brackets}")
    endwhile()
    if(NOT brackets STREQUAL "")
        message(FATAL_ERROR "The path of a folder holds a \"[\" or \"]\" that pairs with no other, "
                            "which CMake can't take: ${folder}\nBuild from a source folder and into a "
                            "build folder whose brackets pair, as in \"[1]\", or that have none.")
    endif()
endforeach()
