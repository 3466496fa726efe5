# The packaging scripts' steps, checked. A script sets failure_prefix ("No package: ") and
# failure_leaves, what a failure removes.

# Stops with the reason, given in one string or several, each whole (a semicolon in one too).
function(fail)
    set(why "")
    math(EXPR last "${ARGC} - 1")
    foreach(at RANGE ${last})
        string(APPEND why "${ARGV${at}}")
    endforeach()
    if(failure_leaves)
        file(REMOVE_RECURSE ${failure_leaves})
    endif()
    message(FATAL_ERROR "${failure_prefix}${why}")
endfunction()

# execute_process(ARGN), where every command of a pipe must succeed (gzip ends 0 after a tar that
# failed); a failure says WHAT, and the commands' own words.
function(run what)
    execute_process(${ARGN} RESULTS_VARIABLE results ERROR_VARIABLE error)
    list(REMOVE_ITEM results 0)
    if(results)
        fail("${what} failed (${results}): ${error}")
    endif()
endfunction()

# A file counts once it reads back as written: file(WRITE) does not report an error that shows
# only at close.
function(write_checked path content)
    file(WRITE "${path}.new" "${content}")
    string(SHA256 want "${content}")
    file(SHA256 "${path}.new" got)
    if(NOT got STREQUAL want)
        fail("${path}.new does not read back as written")
    endif()
    file(RENAME "${path}.new" "${path}" RESULT failed)
    if(failed)
        fail("can't move ${path}.new into place: ${failed}")
    endif()
endfunction()

function(place source destination)
    get_filename_component(folder "${destination}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${source}" "${destination}" RESULT failed)
    if(failed)
        fail("can't copy ${source} to ${destination}: ${failed}")
    endif()
endfunction()

# A package made and read back in the folder aside gets its checksum there (sha256sum reports a
# failed close), and both move into out.
function(sum_and_move aside out name)
    run("summing ${name}" COMMAND sha256sum "${name}"
        WORKING_DIRECTORY "${aside}" OUTPUT_FILE "${aside}/${name}.sha256")
    foreach(file "${name}" "${name}.sha256")
        file(RENAME "${aside}/${file}" "${out}/${file}" RESULT failed)
        if(failed)
            fail("can't move ${file} into ${out}: ${failed}")
        endif()
    endforeach()
endfunction()

# What git says to ARGN in the checkout at dir, into out, or a stop with git's words. The checkout
# may be another user's: it alone is trusted, by the real path that git compares safe.directory with.
function(ask_git out dir)
    find_program(git git)
    if(NOT git)
        fail("${dir} is a git checkout, and the packaging asks git of it, but git is not "
             "installed: install git")
    endif()
    get_filename_component(real_dir "${dir}" REALPATH)
    execute_process(COMMAND "${git}" -c "safe.directory=${real_dir}" -C "${real_dir}" ${ARGN}
                    OUTPUT_VARIABLE answer ERROR_VARIABLE error RESULT_VARIABLE failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
    if(failed)
        fail("git ${ARGN} failed in ${dir}: ${error}")
    endif()
    set(${out} "${answer}" PARENT_SCOPE)
endfunction()

# The time of the commit checked out in dir, or "" with no git history; where git can't give it,
# packing stops rather than date the packages otherwise.
function(commit_time dir out)
    set(${out} "" PARENT_SCOPE)
    if(EXISTS "${dir}/.git")
        ask_git(time "${dir}" log -1 --no-show-signature --format=%ct)
        if(NOT time MATCHES "^[0-9]+$")
            fail("git gives no time for the commit checked out in ${dir}, which dates the packages")
        endif()
        set(${out} "${time}" PARENT_SCOPE)
    endif()
endfunction()
