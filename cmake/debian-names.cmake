# The system that builds, as /etc/os-release names it: ID (debian), and VERSION_ID (12), empty on
# testing and unstable, into the variables that the arguments ID and VERSION_ID name.
function(verstamp_os_release ID VERSION_ID)
    foreach(field ID VERSION_ID)
        set(value "")
        if(EXISTS /etc/os-release)
            file(STRINGS /etc/os-release value REGEX "^${field}=")
            string(REGEX REPLACE "^${field}=\"?([^\"]*)\"?$" "\\1" value "${value}")
        endif()
        set(${${field}} "${value}" PARENT_SCOPE)
    endforeach()
endfunction()

# The machine that the GNU TRIPLE (or multiarch name) builds for, as Debian names it (arm64), into
# out, or a stop that says what to install. dpkg alone would answer for the machine that builds.
function(verstamp_debian_architecture triple out)
    execute_process(COMMAND dpkg-architecture -f -t "${triple}" -q DEB_HOST_ARCH
                    OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT architecture MATCHES "^[a-z0-9-]+$")
        message(FATAL_ERROR "No Debian architecture for the machine \"${triple}\": install dpkg-dev, "
                            "whose dpkg-architecture names it, and build for another machine with "
                            "one of Debian's cross compilers, through its preset")
    endif()
    set(${out} "${architecture}" PARENT_SCOPE)
endfunction()
