# Every file and folder name in a document that carries a version of verstamp carries the build's:
# the packages, the ZIP's folder, the source release and its folder alike.
#   cmake -DVERSION=X.Y.Z -DREADME=path/to/README.md -P readme-names-this-version.cmake
file(READ "${README}" readme)
string(REGEX MATCHALL "verstamp[-_][0-9]+\\.[0-9]+\\.[0-9]+[A-Za-z0-9_./\\\\-]*" names "${readme}")
if(NOT names)
    message(FATAL_ERROR "${README} names no file of a release")
endif()
string(REPLACE "." "\\." version_pattern "${VERSION}")
set(wrong "")
foreach(name IN LISTS names)
    if(NOT name MATCHES "^verstamp[-_]${version_pattern}([^0-9]|$)")
        list(APPEND wrong "${name}")
    endif()
endforeach()
if(wrong)
    list(REMOVE_DUPLICATES wrong)
    message(FATAL_ERROR "${README} names files of another version than ${VERSION}: ${wrong}")
endif()
