# The release headings of CHANGELOG.md, "## VERSION (YYYY-MM-DD)", newest
# first; read for the Debian changelog, the file times of a package made
# outside git, and the version test. With -DCHANGELOG=FILE in script mode
# (cmake -DCHANGELOG=CHANGELOG.md -P cmake/release_notes.cmake), prints the
# newest release's version and date.

set(release_heading_regex "^## ([0-9][^ ]*) \\(([0-9]+-[0-9]+-[0-9]+)\\)$")

# Sets VERSION_OUT and DATE_OUT to those of the newest release in CHANGELOG.
function(newest_release changelog version_out date_out)
    file(STRINGS ${changelog} heading REGEX "${release_heading_regex}" LIMIT_COUNT 1)
    if(NOT heading MATCHES "${release_heading_regex}")
        message(FATAL_ERROR "${changelog} has no release heading")
    endif()
    set(${version_out} ${CMAKE_MATCH_1} PARENT_SCOPE)
    set(${date_out} ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED CHANGELOG)
    newest_release(${CHANGELOG} version date)
    message("${version} ${date}")
endif()
