# What a release says about itself, read from the files people edit: the version is written once, in
# project(VERSION); CHANGELOG.md must open with that version and gives its date; LICENSE gives the
# copyright line. Sets:
#   verstamp_release_date     the newest entry's date, YYYY-MM-DD
#   verstamp_release_epoch    that date at 00:00 UTC, in seconds since 1970
#   verstamp_copyright        LICENSE's copyright line, as it stands
#   verstamp_copyright_holder the same without "Copyright (c) "
#   verstamp_licence          the licence's short name, from LICENSE's title: "MIT"
#   verstamp_licence_body     LICENSE's terms, as a Debian control field continues them
# and, for the Debian changelog that packaging/debian/changelog.cmake renders from it:
#   verstamp_changelog_lines  CHANGELOG.md's lines, and verstamp_changelog_heading, the pattern
#                             of an entry's heading
#   verstamp_entry_dates      each entry's date, newest first
#   verstamp_changelog_error  the function that stops on a line of it, naming the line

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${PROJECT_SOURCE_DIR}/LICENSE")

# CHANGELOG.md: "## VERSION (YYYY-MM-DD)" opens each entry, newest first, "- " each item, two
# blanks continue it. Every level-2 heading opens an entry, so one that doesn't read so is refused
# rather than merged into the entry before it.
file(STRINGS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" verstamp_changelog_lines)
set(verstamp_changelog_heading "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
function(verstamp_changelog_error line_number line why)
    message(FATAL_ERROR "CHANGELOG.md, line ${line_number}: ${why}: ${line}")
endfunction()

# Each entry's date, newest first, after GNU date has checked it against the calendar: a date it
# reads back otherwise (2027-02-29 as 2027-03-01) is no date.
set(verstamp_entry_dates "")
set(newest_version "")
set(line_number 0)
set(newer_date "")
foreach(line IN LISTS verstamp_changelog_lines)
    math(EXPR line_number "${line_number} + 1")
    if(NOT line MATCHES "^##[^#]")
        continue()
    endif()
    if(NOT line MATCHES "${verstamp_changelog_heading}")
        verstamp_changelog_error(${line_number} "${line}" "an entry's heading reads '## X.Y.Z (YYYY-MM-DD)'")
    endif()
    if(newest_version STREQUAL "")
        set(newest_version "${CMAKE_MATCH_1}")
    endif()
    set(date "${CMAKE_MATCH_2}")
    execute_process(COMMAND date -u -d "${date}" +%F OUTPUT_VARIABLE read_back
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT read_back STREQUAL date)
        verstamp_changelog_error(${line_number} "${line}" "${date} is no date of the calendar")
    endif()
    if(newer_date AND date STRGREATER newer_date)
        verstamp_changelog_error(${line_number} "${line}"
                                 "dated after ${newer_date}, the entry above it, which is newer")
    endif()
    set(newer_date "${date}")
    list(APPEND verstamp_entry_dates "${date}")
endforeach()
if(NOT verstamp_entry_dates)
    message(FATAL_ERROR "CHANGELOG.md has no entry of the form '## VERSION (YYYY-MM-DD)'")
endif()
list(GET verstamp_entry_dates 0 verstamp_release_date)
if(NOT newest_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "CHANGELOG.md's newest entry is ${newest_version}, but project(VERSION) "
                        "is ${PROJECT_VERSION}: give the release its entry first")
endif()
execute_process(COMMAND date -u -d "${verstamp_release_date}" +%s
                OUTPUT_VARIABLE verstamp_release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE)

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
