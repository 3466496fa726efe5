# The system that builds, as /etc/os-release names it: ID (debian) and VERSION_ID (12), empty where
# it has none (testing and unstable have no VERSION_ID).
function(verstamp_os_release id version_id)
    foreach(field ID VERSION_ID)
        set(value "")
        if(EXISTS /etc/os-release)
            file(STRINGS /etc/os-release value REGEX "^${field}=")
            string(REGEX REPLACE "^${field}=\"?([^\"]*)\"?$" "\\1" value "${value}")
        endif()
        set(${field} "${value}")
    endforeach()
    set(${id} "${ID}" PARENT_SCOPE)
    set(${version_id} "${VERSION_ID}" PARENT_SCOPE)
endfunction()
