# What a release says about itself, read from the files people edit: the version is written once, in
# project(VERSION); CHANGELOG.md must open with that version and gives its date; LICENSE gives the
# copyright line. Sets:
#   verstamp_release_date     the newest entry's date, YYYY-MM-DD
#   verstamp_release_epoch    that date at 00:00 UTC, in seconds since 1970
#   verstamp_copyright        LICENSE's copyright line, as it stands
#   verstamp_copyright_holder the same without "Copyright (c) "
#   verstamp_licence_body     LICENSE's terms, as a Debian control field continues them
#   verstamp_debian_changelog CHANGELOG.md in Debian's changelog format, signed by
#                             VERSTAMP_MAINTAINER

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${PROJECT_SOURCE_DIR}/LICENSE")

# Days since 1970-01-01 of a proleptic Gregorian date (the usual era-based count).
function(verstamp_days_since_epoch year month day out)
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month "${month} + 9")
    else()
        math(EXPR month "${month} - 3")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR year_of_era "${year} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era
        "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
    set(${out} ${days} PARENT_SCOPE)
endfunction()

# A date as Debian's changelog writes it: "Sat, 12 Dec 2026 00:00:00 +0000", MINUTES past midnight.
function(verstamp_rfc2822_date year month day minutes out)
    verstamp_days_since_epoch(${year} ${month} ${day} days)
    math(EXPR weekday "(${days} + 4) % 7") # 1970-01-01 was a Thursday
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    math(EXPR month_index "${month} - 1")
    list(GET months ${month_index} month_name)
    if(minutes LESS 10)
        set(minutes "0${minutes}")
    endif()
    set(${out} "${weekday_name}, ${day} ${month_name} ${year} 00:${minutes}:00 +0000" PARENT_SCOPE)
endfunction()

set(VERSTAMP_MAINTAINER "verstamp developers <verstamp@example.org>" CACHE STRING
    "Who answers for the Debian package, as Name <address>: a distributor sets their own")
if(NOT VERSTAMP_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
    message(FATAL_ERROR "VERSTAMP_MAINTAINER must read Name <address>, not '${VERSTAMP_MAINTAINER}'")
endif()

# CHANGELOG.md: "## VERSION (YYYY-MM-DD)" opens each entry, "- " each item, two blanks continue it.
file(STRINGS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" changelog_lines)
# Debian's changelog wants each entry later than the one before it, and CHANGELOG.md gives a date
# only: an entry gets one minute past midnight for each older entry of the same day.
set(heading "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
set(heading_dates "")
foreach(line IN LISTS changelog_lines)
    if(line MATCHES "${heading}")
        list(APPEND heading_dates "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
    endif()
endforeach()
set(entry_index 0)
set(verstamp_debian_changelog "")
set(entry_open FALSE)
foreach(line IN LISTS changelog_lines)
    # Markdown's code quotes mean nothing in a plain-text changelog.
    string(REPLACE "`" "" line "${line}")
    if(line MATCHES "${heading}")
        set(version "${CMAKE_MATCH_1}")
        set(entry_iso_date "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
        set(year "${CMAKE_MATCH_2}")
        math(EXPR month "${CMAKE_MATCH_3}") # without its leading zero
        math(EXPR day "${CMAKE_MATCH_4}")
        if(NOT DEFINED verstamp_release_date)
            if(NOT version STREQUAL PROJECT_VERSION)
                message(FATAL_ERROR "CHANGELOG.md's newest entry is ${version}, but project(VERSION) "
                                    "is ${PROJECT_VERSION}: give the release its entry first")
            endif()
            set(verstamp_release_date "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
            verstamp_days_since_epoch(${year} ${month} ${day} days)
            math(EXPR verstamp_release_epoch "${days} * 86400")
        endif()
        if(entry_open)
            string(APPEND verstamp_debian_changelog "\n -- ${VERSTAMP_MAINTAINER}  ${entry_date}\n\n")
        endif()
        list(SUBLIST heading_dates ${entry_index} -1 older)
        list(FILTER older INCLUDE REGEX "^${entry_iso_date}$")
        list(LENGTH older same_day)
        math(EXPR minutes "${same_day} - 1")
        math(EXPR entry_index "${entry_index} + 1")
        verstamp_rfc2822_date(${year} ${month} ${day} ${minutes} entry_date)
        string(APPEND verstamp_debian_changelog
            "${PROJECT_NAME} (${version}) unstable; urgency=medium\n\n")
        set(entry_open TRUE)
    elseif(entry_open AND line MATCHES "^- (.*)$")
        string(APPEND verstamp_debian_changelog "  * ${CMAKE_MATCH_1}\n")
    elseif(entry_open AND line MATCHES "^  (.*)$")
        string(APPEND verstamp_debian_changelog "    ${CMAKE_MATCH_1}\n")
    endif()
endforeach()
if(NOT entry_open)
    message(FATAL_ERROR "CHANGELOG.md has no entry of the form '## VERSION (YYYY-MM-DD)'")
endif()
string(APPEND verstamp_debian_changelog "\n -- ${VERSTAMP_MAINTAINER}  ${entry_date}\n")

# LICENSE: a title, the copyright line, then the terms.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
if(NOT licence MATCHES "\n(Copyright \\(c\\) ([^\n]+))\n\n(.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE has no line that starts with 'Copyright (c) '")
endif()
set(verstamp_copyright "${CMAKE_MATCH_1}")
set(verstamp_copyright_holder "${CMAKE_MATCH_2}")
# A control field goes on in lines that start with a blank; an empty line is written " .".
string(REPLACE "\n\n" "\n.\n" terms "${CMAKE_MATCH_3}")
string(REPLACE "\n" "\n " verstamp_licence_body " ${terms}")
