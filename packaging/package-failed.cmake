# Included by the scripts that cpack runs. A step that can't make exactly the package it promises
# calls verstamp_package_failed: no package of this generator is left behind, neither the one
# being made nor one from an earlier run, nor a checksum of either, and cpack fails with the
# reason. (cpack goes on after a script's error: it would copy out the package and write its
# checksum.)

# Written once the third-party notices are staged, and removed by any later failure: the post-build
# script packs nothing without it.
set(verstamp_staged_mark "${CPACK_TEMPORARY_DIRECTORY}.staged")

function(verstamp_package_failed why)
    file(REMOVE "${verstamp_staged_mark}")
    if(CPACK_GENERATOR STREQUAL "DEB")
        set(name "${CPACK_VERSTAMP_DEB_FILE_NAME}")
    elseif(CPACK_GENERATOR STREQUAL "ZIP")
        set(name "${CPACK_PACKAGE_FILE_NAME}.zip")
    else()
        set(name "${CPACK_PACKAGE_FILE_NAME}.tar.gz")
    endif()
    set(packages ${CPACK_PACKAGE_FILES} "${CPACK_OUTPUT_FILE_PREFIX}/${name}")
    foreach(package IN LISTS packages)
        get_filename_component(file_name "${package}" NAME)
        file(REMOVE "${package}" "${CPACK_OUTPUT_FILE_PREFIX}/${file_name}"
             "${CPACK_OUTPUT_FILE_PREFIX}/${file_name}.sha256")
    endforeach()
    message(FATAL_ERROR "No ${CPACK_GENERATOR} package: ${why}")
endfunction()
