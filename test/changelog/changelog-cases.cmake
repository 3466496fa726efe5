# What the build makes of CHANGELOG.md's headings, case by case: each case configures a scratch
# project that reads its own CHANGELOG.md with cmake/changelog-and-licence.cmake, and must either
# stop naming the line and what is wrong, or give a Debian changelog that dpkg reads without a word,
# with the newest entry's date as expected.
#   cmake -DSOURCE_DIR=... -DWORK=... -P changelog-cases.cmake
set(same_day_60 "")
set(same_day_61 "")
foreach(n RANGE 60)
    set(entry "## 0.0.${n} (2026-12-13)\n\n- entry ${n}\n\n")
    string(PREPEND same_day_61 "${entry}")
    if(n LESS 60)
        string(PREPEND same_day_60 "${entry}")
    endif()
endforeach()
# name | version | CHANGELOG.md | "ok: newest entry's Debian date" or what the error must say
set(cases
    "two_on_one_day|1.1.1|## 1.1.1 (2026-12-13)\n\n- b\n  more of b\n\n## 1.1.0 (2026-12-13)\n\n- a\n|ok: Sun, 13 Dec 2026 00:01:00 +0000"
    "leap_day|1.0.0|## 1.0.0 (2028-02-29)\n\n- a\n|ok: Tue, 29 Feb 2028 00:00:00 +0000"
    "sixty_on_one_day|0.0.59|${same_day_60}|ok: Sun, 13 Dec 2026 00:59:00 +0000"
    "no_leap_day|1.0.0|## 1.0.0 (2027-02-29)\n\n- a\n|line 1: 2027-02-29 is no date of the calendar"
    "month_zero|1.0.0|## 1.0.0 (2026-00-15)\n\n- a\n|line 1: 2026-00-15 is no date of the calendar"
    "month_thirteen|1.0.0|## 1.0.0 (2026-13-01)\n\n- a\n|line 1: 2026-13-01 is no date of the calendar"
    "day_zero|1.0.0|## 1.0.0 (2026-12-00)\n\n- a\n|line 1: 2026-12-00 is no date of the calendar"
    "day_thirty_two|1.0.0|## 1.0.0 (2026-12-32)\n\n- a\n|line 1: 2026-12-32 is no date of the calendar"
    "older_above_newer|1.1.0|## 1.1.0 (2026-12-12)\n\n- b\n\n## 1.0.0 (2026-12-13)\n\n- a\n|line 5: dated after 2026-12-12"
    "heading_of_no_entry|1.1.0|## 1.1.0 (2026-12-13)\n\n- b\n\n## 1.1.0-rc1 (2026-12-01)\n\n- a\n|line 5: an entry's heading reads"
    "sixty_one_on_one_day|0.0.60|${same_day_61}|more than 60 entries on 2026-12-13"
    "newest_is_not_the_version|1.1.1|## 1.1.0 (2026-12-13)\n\n- a\n|newest entry is 1.1.0"
)
set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 version)
    list(GET fields 2 changelog)
    list(GET fields 3 want)
    set(dir "${WORK}/${name}")
    file(REMOVE_RECURSE "${dir}")
    file(WRITE "${dir}/CHANGELOG.md" "# Changelog\n\n${changelog}")
    # The heading lines are counted from the file's first line.
    file(READ "${dir}/CHANGELOG.md" text)
    string(REGEX REPLACE "^# Changelog\n\n" "" text "${text}")
    file(WRITE "${dir}/CHANGELOG.md" "${text}")
    file(COPY_FILE "${SOURCE_DIR}/LICENSE" "${dir}/LICENSE")
    file(WRITE "${dir}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(verstamp VERSION ${version} LANGUAGES NONE)
include([[${SOURCE_DIR}/cmake/changelog-and-licence.cmake]])
file(WRITE \"\${PROJECT_BINARY_DIR}/changelog\" \"\${verstamp_debian_changelog}\")
")
    execute_process(COMMAND "${CMAKE_COMMAND}" -S "${dir}" -B "${dir}/build"
                    OUTPUT_QUIET ERROR_VARIABLE error RESULT_VARIABLE failed)
    string(REGEX REPLACE "[ \n]+" " " error "${error}")
    if(want MATCHES "^ok: (.*)$")
        set(want_date "${CMAKE_MATCH_1}")
        if(failed)
            list(APPEND failures "${name}: configure failed: ${error}")
            continue()
        endif()
        # In a locale every system has: perl warns of one that the user's system lacks.
        execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8
                                dpkg-parsechangelog --all -l "${dir}/build/changelog" -S Date
                        OUTPUT_VARIABLE dates ERROR_VARIABLE warnings RESULT_VARIABLE failed
                        OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(REGEX REPLACE "\n.*" "" date "${dates}")
        if(failed OR NOT warnings STREQUAL "" OR NOT date STREQUAL want_date)
            list(APPEND failures "${name}: dpkg reads '${date}' (${warnings}), not '${want_date}'")
        endif()
    elseif(NOT failed)
        list(APPEND failures "${name}: configure did not stop")
    elseif(NOT error MATCHES "CHANGELOG\\.md" OR NOT error MATCHES "${want}")
        list(APPEND failures "${name}: the error does not say '${want}': ${error}")
    endif()
endforeach()
if(failures)
    string(REPLACE ";" "\n" failures "${failures}")
    message(FATAL_ERROR "${failures}")
endif()
message(STATUS "CHANGELOG.md's headings: every case as expected")
