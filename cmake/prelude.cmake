# A build inside the checkout would scatter generated files among the sources.
if(CMAKE_SOURCE_DIR STREQUAL CMAKE_BINARY_DIR)
    message(
        FATAL_ERROR
        "In-source builds are not supported. Use a preset instead, e.g.: cmake --workflow --preset dev"
    )
endif()

# CPack reads "[" in the build folder's path as a pattern and packs an empty .deb from it, and
# CMake 3.25's Makefiles crash on a "]": both are refused here, before anything is built.
foreach(bracket "[" "]")
    string(FIND "${CMAKE_BINARY_DIR}" "${bracket}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "The build folder's path holds \"${bracket}\", which CPack and CMake "
                            "can't take: ${CMAKE_BINARY_DIR}\nBuild from a folder whose path has "
                            "no \"[\" or \"]\".")
    endif()
endforeach()
