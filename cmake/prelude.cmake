# A build inside the checkout would scatter generated files among the sources.
if(CMAKE_SOURCE_DIR STREQUAL CMAKE_BINARY_DIR)
    message(
        FATAL_ERROR
        "In-source builds are not supported. Use a preset instead, e.g.: cmake --workflow --preset dev"
    )
endif()
