# The time every file of a package or archive is given, so that two builds
# of one source give the same bytes: SOURCE_DATE_EPOCH when the caller sets
# it; else the last commit's when the sources are a git work tree of their
# own; else (a source tarball, even unpacked inside another repository)
# the date of the newest release in CHANGELOG.md. Sets SOURCE_DATE_EPOCH in
# the environment, for CPack and the tools it runs.
function(set_source_date source_dir)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        return()
    endif()
    execute_process(
        COMMAND git -C "${source_dir}" rev-parse --show-toplevel
        OUTPUT_VARIABLE git_top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
    )
    file(REAL_PATH "${source_dir}" source_dir_real)
    if(git_top)
        file(REAL_PATH "${git_top}" git_top)
    endif()
    if(git_top STREQUAL source_dir_real)
        execute_process(
            COMMAND git -C "${source_dir}" log -1 --format=%ct
            OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
        )
    else()
        include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/release_notes.cmake)
        newest_release("${source_dir}/CHANGELOG.md" release_version release_date)
        execute_process(
            COMMAND date -u -d "${release_date} 00:00:00 UTC" +%s
            OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY
        )
    endif()
    if(stamp)
        set(ENV{SOURCE_DATE_EPOCH} "${stamp}")
    endif()
endfunction()
