# What a release says of itself, from the files people edit: from CHANGELOG.md, whose newest entry
# is project(VERSION), verstamp_release_date and _epoch and verstamp_debian_changelog; from LICENSE,
# verstamp_licence ("MIT"), verstamp_copyright, verstamp_copyright_holder and verstamp_licence_body.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${PROJECT_SOURCE_DIR}/LICENSE")
set(VERSTAMP_MAINTAINER "verstamp developers <verstamp@example.org>" CACHE STRING
    "Who answers for the Debian package, as Name <address>: a distributor sets their own")
if(NOT VERSTAMP_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
    message(FATAL_ERROR "VERSTAMP_MAINTAINER must read Name <address>, not '${VERSTAMP_MAINTAINER}'")
endif()

# "## VERSION (YYYY-MM-DD)" opens each entry, newest first, "- " each item, two blanks continue
# it. Any other level-2 heading is refused rather than merged into the entry before it, and a date
# that GNU date reads back otherwise (2027-02-29 as 2027-03-01) is no date.
file(STRINGS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" lines)
set(count 0)
set(number 0)
foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^##[^#]")
        if(NOT line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
            message(FATAL_ERROR "CHANGELOG.md, line ${number}: an entry's heading reads "
                                "'## X.Y.Z (YYYY-MM-DD)': ${line}")
        endif()
        math(EXPR count "${count} + 1")
        set(version_${count} "${CMAKE_MATCH_1}")
        set(date "${CMAKE_MATCH_2}")
        execute_process(COMMAND date -u -d "${date}" +%F OUTPUT_VARIABLE read_back
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        # Debian's changelog wants each entry later than the one below it: an entry gets one minute
        # past midnight for each older entry of the same day, up to 59.
        list(FILTER same_day INCLUDE REGEX "^${date}$")
        list(APPEND same_day "${date}")
        list(LENGTH same_day on_that_day)
        set(why "")
        if(NOT read_back STREQUAL date)
            set(why "${date} is no date of the calendar")
        elseif(count GREATER 1 AND date STRGREATER "${date_${previous}}")
            set(why "dated after ${date_${previous}}, the entry above it, which is newer")
        elseif(on_that_day GREATER 60)
            set(why "more than 60 entries on ${date}, which Debian's changelog can't put in order")
        endif()
        if(NOT why STREQUAL "")
            message(FATAL_ERROR "CHANGELOG.md, line ${number}: ${why}: ${line}")
        endif()
        set(previous ${count})
        set(date_${count} "${date}")
        set(rank_${count} ${on_that_day})
        set(entries_on_${date} ${on_that_day})
        set(items_${count} "")
        continue()
    endif()
    # Markdown's code quotes mean nothing in a plain-text changelog.
    string(REPLACE "`" "" line "${line}")
    if(count GREATER 0 AND line MATCHES "^- (.*)$")
        string(APPEND items_${count} "  * ${CMAKE_MATCH_1}\n")
    elseif(count GREATER 0 AND line MATCHES "^  (.*)$")
        string(APPEND items_${count} "    ${CMAKE_MATCH_1}\n")
    endif()
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "CHANGELOG.md has no entry of the form '## VERSION (YYYY-MM-DD)'")
elseif(NOT version_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "CHANGELOG.md's newest entry is ${version_1}, but project(VERSION) "
                        "is ${PROJECT_VERSION}: give the release its entry first")
endif()
set(verstamp_release_date "${date_1}")
execute_process(COMMAND date -u -d "${date_1}" +%s
                OUTPUT_VARIABLE verstamp_release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(verstamp_debian_changelog "")
foreach(at RANGE 1 ${count})
    math(EXPR minutes "${entries_on_${date_${at}}} - ${rank_${at}}") # the older ones of that day
    if(minutes LESS 10)
        set(minutes "0${minutes}")
    endif()
    execute_process(COMMAND env LC_ALL=C date -u -d "${date_${at}} 00:${minutes}"
                            "+%a, %-d %b %Y %H:%M:%S +0000"
                    OUTPUT_VARIABLE when OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(at GREATER 1)
        string(APPEND verstamp_debian_changelog "\n")
    endif()
    string(APPEND verstamp_debian_changelog "${PROJECT_NAME} (${version_${at}}) unstable; "
        "urgency=medium\n\n${items_${at}}\n -- ${VERSTAMP_MAINTAINER}  ${when}\n")
endforeach()

# LICENSE: a title that names the licence, the copyright line, then the terms.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
if(NOT licence MATCHES "^([A-Za-z0-9.+-]+) License\n")
    message(FATAL_ERROR "LICENSE does not open with its licence's name, as in 'MIT License'")
endif()
set(verstamp_licence "${CMAKE_MATCH_1}")
if(NOT licence MATCHES "\n(Copyright \\(c\\) ([^\n]+))\n\n(.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE has no line that starts with 'Copyright (c) '")
endif()
set(verstamp_copyright "${CMAKE_MATCH_1}")
set(verstamp_copyright_holder "${CMAKE_MATCH_2}")
# A control field goes on in lines that start with a blank; an empty line is written " .".
string(REPLACE "\n\n" "\n.\n" terms "${CMAKE_MATCH_3}")
string(REPLACE "\n" "\n " verstamp_licence_body " ${terms}")
