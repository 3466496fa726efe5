# What cpack runs: as the project's configuration, where it refuses another generator; then as the
# External generator's script, where pack.cmake packs in a cmake -P of its own, which any error
# stops (here, one that a command reports itself would not), and what it leaves is removed.
cmake_policy(VERSION 3.25)
include("${CPACK_VERSTAMP_CONFIGURED}")
if(DEFINED CPACK_VERSTAMP_OUTPUT)
    set(work "${CPACK_TOPLEVEL_DIRECTORY}/verstamp")
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DCONFIGURED=${CPACK_VERSTAMP_CONFIGURED}"
                            "-DOUT=${CPACK_VERSTAMP_OUTPUT}" "-DWORK=${work}"
                            -P "${CMAKE_CURRENT_LIST_DIR}/pack.cmake" RESULT_VARIABLE failed)
    if(failed)
        file(REMOVE_RECURSE "${work}")
        foreach(name IN LISTS PACKAGES)
            file(REMOVE "${CPACK_VERSTAMP_OUTPUT}/${name}" "${CPACK_VERSTAMP_OUTPUT}/${name}.sha256")
        endforeach()
        message(FATAL_ERROR "No package: packing stopped (${failed}), as said above")
    endif()
    return()
endif()
if(NOT CPACK_GENERATOR STREQUAL "External")
    string(REPLACE ";" " and " packages "${PACKAGES}")
    message(FATAL_ERROR "verstamp makes no ${CPACK_GENERATOR} package. It makes ${packages}, with "
                        "its own code: run `cpack` in the build folder with no -G (its generator "
                        "is External).")
endif()
# The packages go where cpack puts packages; the description of the project that the External
# generator writes beside them, which nobody asked for, into CPack's own folder.
set(CPACK_VERSTAMP_OUTPUT "${CPACK_PACKAGE_DIRECTORY}")
if(CPACK_OUTPUT_FILE_PREFIX)
    set(CPACK_VERSTAMP_OUTPUT "${CPACK_OUTPUT_FILE_PREFIX}")
endif()
set(CPACK_OUTPUT_FILE_PREFIX "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages")
