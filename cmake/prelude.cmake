# A build inside the checkout would scatter generated files among the sources.
if(CMAKE_SOURCE_DIR STREQUAL CMAKE_BINARY_DIR)
    message(
        FATAL_ERROR
        "In-source builds are not supported. Use a preset instead, e.g.: cmake --workflow --preset dev"
    )
endif()

# CMake 3.25 can't take a bracket in either folder's path, and says so badly: in the build folder,
# "[" or "]" stops its generate step with "Cannot find source file" on two names joined by ";";
# in the source folder, either crashes the Makefiles' dependency step (a segmentation fault).
# Both are refused here, before anything is built.
foreach(folder "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
    foreach(bracket "[" "]")
        string(FIND "${folder}" "${bracket}" at)
        if(NOT at EQUAL -1)
            message(FATAL_ERROR "The path of a folder holds \"${bracket}\", which CMake can't take: "
                                "${folder}\nBuild from a source folder and into a build folder "
                                "whose paths have no \"[\" or \"]\".")
        endif()
    endforeach()
endforeach()
