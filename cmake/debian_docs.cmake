# Makes the Debian package's copyright file and changelog from LICENSE and
# CHANGELOG.md, so that each text is kept in one place only: for CPack's
# package (cmake/deb_package.cmake), included with SOURCE_DIR, OUTPUT_DIR
# and MAINTAINER set, and for tools/debian-package's build from dist/debian
# (run as a script, with -DDEBIAN_REVISION=-1 -DCOMPRESS=OFF).

# Machine-readable copyright: the licence's notice and text from LICENSE,
# the text indented by one space and its empty lines written " .".
file(STRINGS ${SOURCE_DIR}/LICENSE license_lines)
set(body "")
set(holder "")
foreach(line IN LISTS license_lines)
    if(line MATCHES "^Copyright \\(c\\) (.*)$")
        set(holder "${CMAKE_MATCH_1}")
    elseif(line STREQUAL "MIT License")
        continue()
    elseif(holder AND line STREQUAL "" AND body STREQUAL "")
        continue()
    elseif(holder AND line STREQUAL "")
        string(APPEND body " .\n")
    elseif(holder)
        string(APPEND body " ${line}\n")
    endif()
endforeach()
if(NOT holder OR NOT body)
    message(FATAL_ERROR "LICENSE has no copyright line or no licence text")
endif()
file(
    WRITE ${OUTPUT_DIR}/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: epochclock\n"
    "\n"
    "Files: *\n"
    "Copyright: ${holder}\n"
    "License: Expat\n"
    "${body}"
)

# Debian changelog: one entry per "## VERSION (YYYY-MM-DD)" heading; list
# items become "  * " lines and their continuation lines stay indented.
function(close_entry)
    if(version)
        execute_process(
            COMMAND date -u -R -d "${date} 00:00:00 UTC"
            OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY
        )
        string(APPEND changelog "\n -- ${MAINTAINER}  ${stamp}\n")
        set(changelog "${changelog}" PARENT_SCOPE)
    endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/release_notes.cmake)
file(STRINGS ${SOURCE_DIR}/CHANGELOG.md notes)
set(changelog "")
set(version "")
foreach(line IN LISTS notes)
    if(line MATCHES "${release_heading_regex}")
        close_entry()
        if(version)
            string(APPEND changelog "\n")
        endif()
        set(version "${CMAKE_MATCH_1}")
        set(date "${CMAKE_MATCH_2}")
        string(APPEND changelog "epochclock (${version}${DEBIAN_REVISION}) unstable; urgency=medium\n\n")
    elseif(version AND line MATCHES "^- (.*)$")
        string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
    elseif(version AND line MATCHES "^  +(.*)$")
        string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
    endif()
endforeach()
close_entry()
if(NOT changelog)
    message(FATAL_ERROR "CHANGELOG.md has no release heading")
endif()
file(WRITE ${OUTPUT_DIR}/changelog "${changelog}")
if(NOT DEFINED COMPRESS OR COMPRESS)
    execute_process(COMMAND gzip -9nf ${OUTPUT_DIR}/changelog COMMAND_ERROR_IS_FATAL ANY)
endif()
