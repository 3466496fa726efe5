# Prints the 32-bit little-endian version field at offset 4 of MAP, and with WANT set, fails unless
# the field reads WANT:  cmake -DMAP=... -DWHEN=... [-DWANT=47] -P show-version.cmake
file(READ "${MAP}" field OFFSET 4 LIMIT 4 HEX)
string(LENGTH "${field}" digits)
if(NOT digits EQUAL 8)
    message(FATAL_ERROR "${MAP} is too short to hold a version field")
endif()
string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" big_endian "${field}")
math(EXPR version "0x${big_endian}")
message(STATUS "${MAP}: version field ${WHEN}: ${version}")
if(DEFINED WANT AND NOT version EQUAL WANT)
    message(FATAL_ERROR "${MAP}: the version field reads ${version}, not ${WANT}")
endif()
