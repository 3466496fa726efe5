# The time of the commit checked out in source_dir, in seconds since 1970, or "" where there is no
# git history to ask. safe.directory: the checkout may belong to another user than the one who
# builds it.
function(verstamp_commit_time source_dir out)
    set(time "")
    find_program(git_program git)
    if(git_program AND EXISTS "${source_dir}/.git")
        execute_process(
            COMMAND "${git_program}" -c "safe.directory=${source_dir}" -C "${source_dir}"
                    log -1 --no-show-signature --format=%ct
            OUTPUT_VARIABLE time
            OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET
        )
        if(NOT time MATCHES "^[0-9]+$")
            set(time "")
        endif()
    endif()
    set(${out} "${time}" PARENT_SCOPE)
endfunction()
