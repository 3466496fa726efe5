# verstamp_flags: every flag that a configuration compiles and links with, as a list of words, so
# that every question to the compiler is asked as the build will ask it.
set(verstamp_flags "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
if(CMAKE_LINKER_TYPE)
    string(APPEND verstamp_flags " ${CMAKE_CXX_USING_LINKER_${CMAKE_LINKER_TYPE}}")
endif()
foreach(config IN LISTS CMAKE_BUILD_TYPE CMAKE_CONFIGURATION_TYPES)
    string(TOUPPER "${config}" config)
    string(APPEND verstamp_flags " ${CMAKE_CXX_FLAGS_${config}} ${CMAKE_EXE_LINKER_FLAGS_${config}}")
endforeach()
separate_arguments(verstamp_flags UNIX_COMMAND "${verstamp_flags}")
