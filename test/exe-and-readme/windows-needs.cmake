# The oldest Windows that verstamp.exe runs on: its PE header names it, the README says it, and
# no function it imports is newer. Each import must be in TABLE with the oldest Windows that has
# it. The header is the floor that every toolchain's build keeps (one MinGW links GetTickCount64,
# another GetTickCount), so it may be newer than one build's newest import, never older.
#   cmake -DOBJDUMP=... -DEXE=verstamp.exe -DTABLE=windows-imports.txt -DREADME=README.md -P windows-needs.cmake
execute_process(COMMAND "${OBJDUMP}" -p "${EXE}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed")
endif()
file(STRINGS "${TABLE}" table REGEX "^[^#]")
# objdump lists each DLL's imports under its name, a line each: address, hint, name. Binutils
# 2.40 writes the hint in decimal; 2.44 (Debian 13) writes it in hex after an ordinal column.
string(REGEX MATCHALL "\n\tDLL Name: [^\n]+|\n\t[0-9a-f]+[ \t]+(<none>[ \t]+)?[0-9a-f]+ +[A-Za-z_][A-Za-z0-9_]*"
       lines "${dump}")
set(newest 0)
set(newest_name "")
set(dll "")
foreach(line IN LISTS lines)
    if(line MATCHES "DLL Name: (.+)$")
        set(dll "${CMAKE_MATCH_1}")
        continue()
    endif()
    string(REGEX REPLACE ".*[ \t]" "" function "${line}")
    set(listed "")
    foreach(entry IN LISTS table)
        if(entry MATCHES "^([^ ]+) ([^ ]+) ([0-9]+)\\.([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL dll
           AND CMAKE_MATCH_2 STREQUAL function)
            math(EXPR listed "${CMAKE_MATCH_3} * 100 + ${CMAKE_MATCH_4}")
            set(listed_name "${CMAKE_MATCH_3}.${CMAKE_MATCH_4}")
        endif()
    endforeach()
    if(listed STREQUAL "")
        message(FATAL_ERROR "${EXE} imports ${function} from ${dll}, which ${TABLE} does not list: "
                            "add it with the oldest 64-bit Windows that has it")
    endif()
    if(listed GREATER newest)
        set(newest "${listed}")
        set(newest_name "${listed_name}")
        set(newest_function "${function}")
    endif()
endforeach()
if(newest_name STREQUAL "")
    message(FATAL_ERROR "no import found in ${EXE}")
endif()
set(header "")
foreach(field OSystem Subsystem)
    if(NOT dump MATCHES "\nMajor${field}Version\t([0-9]+)\nMinor${field}Version\t([0-9]+)\n")
        message(FATAL_ERROR "${EXE} has no ${field} version")
    endif()
    math(EXPR says "${CMAKE_MATCH_1} * 100 + ${CMAKE_MATCH_2}")
    if(says LESS newest)
        message(FATAL_ERROR "${EXE} says it runs on Windows ${CMAKE_MATCH_1}.${CMAKE_MATCH_2} "
                            "(${field}), but ${newest_function} needs ${newest_name}")
    endif()
    if(NOT header STREQUAL "" AND NOT header STREQUAL "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
        message(FATAL_ERROR "${EXE}'s OS version ${header} and subsystem version "
                            "${CMAKE_MATCH_1}.${CMAKE_MATCH_2} differ")
    endif()
    set(header "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
endforeach()
# The README names it as map authors know it.
set(names 5.2=XP 6.0=Vista 6.1=7 6.2=8 6.3=8.1 10.0=10)
list(FILTER names INCLUDE REGEX "^${header}=")
string(REGEX REPLACE "^.*=" "" windows "${names}")
if(windows STREQUAL "")
    message(FATAL_ERROR "${EXE} says it needs Windows ${header}, which has no name here")
endif()
file(READ "${README}" readme)
string(REGEX REPLACE "[ \r\n]+" " " readme "${readme}") # a sentence may wrap anywhere
string(REGEX MATCHALL "64-bit Windows [0-9A-Za-z.]+ or later" said "${readme}")
list(REMOVE_DUPLICATES said)
if(NOT said STREQUAL "64-bit Windows ${windows} or later")
    message(FATAL_ERROR "${README} says \"${said}\", but verstamp.exe's header says "
                        "64-bit Windows ${windows} or later")
endif()
message(STATUS "verstamp.exe runs on 64-bit Windows ${windows} (${header}) or later; the newest "
               "function it imports, ${newest_function}, needs ${newest_name}")
