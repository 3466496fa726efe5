# CHANGELOG.md in Debian's changelog format, signed by VERSTAMP_MAINTAINER, into
# verstamp_debian_changelog; included after cmake/release-info.cmake, which reads CHANGELOG.md.

set(VERSTAMP_MAINTAINER "verstamp developers <verstamp@example.org>" CACHE STRING
    "Who answers for the Debian package, as Name <address>: a distributor sets their own")
if(NOT VERSTAMP_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
    message(FATAL_ERROR "VERSTAMP_MAINTAINER must read Name <address>, not '${VERSTAMP_MAINTAINER}'")
endif()

# Debian's changelog wants each entry later than the one before it, and CHANGELOG.md gives a date
# only: an entry gets one minute past midnight for each older entry of the same day, up to 59.
set(verstamp_debian_changelog "")
set(index 0)
set(line_number 0)
foreach(line IN LISTS verstamp_changelog_lines)
    math(EXPR line_number "${line_number} + 1")
    # Markdown's code quotes mean nothing in a plain-text changelog.
    string(REPLACE "`" "" line "${line}")
    if(line MATCHES "${verstamp_changelog_heading}")
        set(version "${CMAKE_MATCH_1}")
        set(date "${CMAKE_MATCH_2}")
        if(index GREATER 0)
            string(APPEND verstamp_debian_changelog "\n -- ${VERSTAMP_MAINTAINER}  ${entry_date}\n\n")
        endif()
        list(SUBLIST verstamp_entry_dates ${index} -1 older)
        list(FILTER older INCLUDE REGEX "^${date}$")
        list(LENGTH older same_day)
        math(EXPR minutes "${same_day} - 1")
        if(minutes GREATER 59)
            verstamp_changelog_error(${line_number} "${line}" "more than 60 entries on ${date}, "
                                     "which the Debian changelog's minutes can't put in order")
        endif()
        if(minutes LESS 10)
            set(minutes "0${minutes}")
        endif()
        execute_process(COMMAND env LC_ALL=C date -u -d "${date} 00:${minutes}"
                                "+%a, %-d %b %Y %H:%M:%S +0000"
                        OUTPUT_VARIABLE entry_date OUTPUT_STRIP_TRAILING_WHITESPACE)
        math(EXPR index "${index} + 1")
        string(APPEND verstamp_debian_changelog
            "${PROJECT_NAME} (${version}) unstable; urgency=medium\n\n")
    elseif(index GREATER 0 AND line MATCHES "^- (.*)$")
        string(APPEND verstamp_debian_changelog "  * ${CMAKE_MATCH_1}\n")
    elseif(index GREATER 0 AND line MATCHES "^  (.*)$")
        string(APPEND verstamp_debian_changelog "    ${CMAKE_MATCH_1}\n")
    endif()
endforeach()
string(APPEND verstamp_debian_changelog "\n -- ${VERSTAMP_MAINTAINER}  ${entry_date}\n")
