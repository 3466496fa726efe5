# Run by cmake --install before and after a component's files (verstamp_step): each folder from the
# prefix down to each of verstamp_folders that the install makes takes
# CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS once the files are in, whatever the umask that mkdir
# applied to it. A folder that was there before keeps its mode: it may be shared, as /usr/local/bin.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
if(verstamp_step STREQUAL "before")
    set(verstamp_made_folders "")
    foreach(folder IN LISTS verstamp_folders)
        set(path "${root}/${folder}")
        while(NOT EXISTS "${path}" AND NOT path STREQUAL "/")
            list(APPEND verstamp_made_folders "${path}")
            get_filename_component(path "${path}" DIRECTORY)
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES verstamp_made_folders)
else()
    foreach(path IN LISTS verstamp_made_folders)
        if(IS_DIRECTORY "${path}")
            file(CHMOD "${path}" PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
        endif()
    endforeach()
endif()
