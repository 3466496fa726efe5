# What every packaging script does the same way. A script includes it first, and before anything
# can fail it sets:
#   failure_prefix  the words its refusals begin with: "No package: "
#   failure_leaves  what a failure removes, files and folders, so that nothing half-made stays

# Stops with the reason, given in one string or several, each whole (a semicolon in one too), once
# what failure_leaves names is gone.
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

# execute_process(ARGN), where every command of a pipe must succeed: gzip ends 0 after a tar that
# failed. A failure says WHAT, and the commands' own words.
function(run what)
    execute_process(${ARGN} RESULTS_VARIABLE results ERROR_VARIABLE error)
    list(REMOVE_ITEM results 0)
    if(results)
        fail("${what} failed (${results}): ${error}")
    endif()
endfunction()

# A file counts once it reads back as written: it is written aside, read back and compared, then
# moved into place, since file(WRITE) does not report a write whose error shows only at close.
function(write_checked path content)
    set(aside "${path}.new")
    file(WRITE "${aside}" "${content}")
    string(SHA256 want "${content}")
    file(SHA256 "${aside}" got)
    if(NOT got STREQUAL want)
        fail("${aside} does not read back as written")
    endif()
    file(RENAME "${aside}" "${path}" RESULT failed)
    if(failed)
        fail("can't move ${aside} into place: ${failed}")
    endif()
endfunction()

# A copy, or a stop that says why not.
function(place source destination)
    get_filename_component(folder "${destination}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${source}" "${destination}" RESULT failed)
    if(failed)
        fail("can't copy ${source} to ${destination}: ${failed}")
    endif()
endfunction()

# A package made in the folder aside gets its checksum there, NAME.sha256: sha256sum fails on a
# write that fails, at its close too.
function(write_checksum aside name)
    run("summing ${name}" COMMAND sha256sum "${name}"
        WORKING_DIRECTORY "${aside}" OUTPUT_FILE "${aside}/${name}.sha256")
endfunction()

# Once it has been read back, a package and its checksum move from the folder aside into out.
function(move_into_place aside out name)
    foreach(file "${name}" "${name}.sha256")
        file(RENAME "${aside}/${file}" "${out}/${file}" RESULT failed)
        if(failed)
            fail("can't move ${file} into ${out}: ${failed}")
        endif()
    endforeach()
endfunction()

# The command that runs git in the checkout at dir, as a list, into out. The checkout may be another
# user's, so it alone is trusted (its CMake code runs anyway), by the real path that git compares
# safe.directory with: a checkout reached through a link would not match its own name.
function(git_in dir out)
    find_program(git_program git)
    if(NOT git_program)
        fail("${dir} is a git checkout, and the packaging asks git of it, but git is not "
             "installed: install git")
    endif()
    get_filename_component(real_dir "${dir}" REALPATH)
    set(${out} "${git_program}" -c "safe.directory=${real_dir}" -C "${real_dir}" PARENT_SCOPE)
endfunction()

# What git says to the words ARGN in the checkout at dir, into out; a failure stops with git's own
# words.
function(ask_git out dir)
    git_in("${dir}" git)
    execute_process(
        COMMAND ${git} ${ARGN}
        OUTPUT_VARIABLE answer
        ERROR_VARIABLE error
        RESULT_VARIABLE failed
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_STRIP_TRAILING_WHITESPACE
    )
    if(failed)
        fail("git ${ARGN} failed in ${dir}: ${error}")
    endif()
    set(${out} "${answer}" PARENT_SCOPE)
endfunction()

# The time of the commit checked out in dir, in seconds since 1970, or "" with no git history; where
# git can't give it, packing stops with git's words, rather than date the packages otherwise.
function(commit_time dir out)
    set(${out} "" PARENT_SCOPE)
    if(NOT EXISTS "${dir}/.git")
        return()
    endif()
    ask_git(time "${dir}" log -1 --no-show-signature --format=%ct)
    if(NOT time MATCHES "^[0-9]+$")
        fail("git gives no time for the commit checked out in ${dir}, which dates the packages")
    endif()
    set(${out} "${time}" PARENT_SCOPE)
endfunction()
