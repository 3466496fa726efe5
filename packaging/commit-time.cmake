# The time of the commit checked out in source_dir, in seconds since 1970, or "" where there is no
# git history to ask. Where there is history but git can't give the time, the build stops with
# git's own words: dating the packages otherwise would give other bytes than the commit's.
#
# The checkout may belong to another user than the one who builds it, so it alone is trusted
# (its CMake code runs anyway), by its real path: git compares safe.directory with that, so a
# checkout reached through a link would not match its own name.
function(verstamp_commit_time source_dir out)
    set(${out} "" PARENT_SCOPE)
    if(NOT EXISTS "${source_dir}/.git")
        return()
    endif()
    find_program(git_program git)
    if(NOT git_program)
        message(FATAL_ERROR "${source_dir} is a git checkout, and its commit's time dates the "
                            "packages, but git is not installed: install git")
    endif()
    get_filename_component(real_dir "${source_dir}" REALPATH)
    execute_process(
        COMMAND "${git_program}" -c "safe.directory=${real_dir}" -C "${real_dir}"
                log -1 --no-show-signature --format=%ct
        OUTPUT_VARIABLE time
        ERROR_VARIABLE error
        RESULT_VARIABLE failed
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_STRIP_TRAILING_WHITESPACE
    )
    if(failed OR NOT time MATCHES "^[0-9]+$")
        message(FATAL_ERROR "git can't give the time of the commit checked out in ${real_dir}, "
                            "which dates the packages: ${error}")
    endif()
    set(${out} "${time}" PARENT_SCOPE)
endfunction()
