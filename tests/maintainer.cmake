# The maintainer checks, label maintainer, included by tests/CMakeLists.txt
# when EPOCHCLOCK_DEVELOPER_MODE is on (the dev and strict presets turn it
# on).

# The version and release date that the docs and the man page give are
# the project's.
add_test(NAME version COMMAND ${shell_test} ${CMAKE_CURRENT_SOURCE_DIR}/version_test.sh
                              ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})

# What the docs repeat of the build agrees with its home.
add_test(NAME facts COMMAND ${shell_test} ${PROJECT_SOURCE_DIR}/tools/doc-facts)

find_tool(CLANG_FORMAT_PROGRAM clang-format)
find_tool(CLANG_TIDY_PROGRAM clang-tidy)
find_tool(SHELLCHECK_PROGRAM shellcheck)

# The sources follow the checked-in .clang-format and .clang-tidy.
file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.[ch]pp
     ${PROJECT_SOURCE_DIR}/tests/*.[ch]pp ${PROJECT_SOURCE_DIR}/bench/*.[ch]pp
     ${PROJECT_SOURCE_DIR}/tools/*.[ch]pp)
tool_test(NAME format NEEDS CLANG_FORMAT_PROGRAM
          COMMAND ${CLANG_FORMAT_PROGRAM} --dry-run --Werror ${sources})

# Every shell script, and every file a script sources, clean under
# shellcheck: the tests' (their stand-in tools included) and those of
# tools/, bench/ and .ci/, found by their first line. shellcheck reports
# nothing of a sourced file it reads only through the script.
file(GLOB candidates LIST_DIRECTORIES false CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*.sh ${PROJECT_SOURCE_DIR}/tests/*/*
     ${PROJECT_SOURCE_DIR}/tools/* ${PROJECT_SOURCE_DIR}/bench/* ${PROJECT_SOURCE_DIR}/.ci/* ${PROJECT_SOURCE_DIR}/.ci/*/*)
set(scripts "")
foreach(candidate IN LISTS candidates)
    file(STRINGS ${candidate} first_line LIMIT_COUNT 1)
    if(candidate MATCHES "\\.sh$" OR first_line MATCHES "^(#!/bin/(ba)?sh|# shellcheck shell=)")
        list(APPEND scripts ${candidate})
    endif()
endforeach()
tool_test(NAME shellcheck NEEDS SHELLCHECK_PROGRAM
          COMMAND ${SHELLCHECK_PROGRAM} --external-sources ${scripts})

# Only where the compile commands are written, which clang-tidy reads, and
# only the sources of targets this configuration builds: a test left out
# for want of its tools has no compile command to read.
if(CMAKE_EXPORT_COMPILE_COMMANDS)
    # The targets made so far: the program's, the benchmark's (added before
    # this directory) and the tests' above.
    get_property(dirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
    set(built_sources "")
    foreach(dir ${PROJECT_SOURCE_DIR} ${dirs} ${CMAKE_CURRENT_SOURCE_DIR})
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(files ${target} SOURCES)
            foreach(file IN LISTS files)
                get_filename_component(file ${file} ABSOLUTE BASE_DIR ${dir})
                list(APPEND built_sources ${file})
            endforeach()
        endforeach()
    endforeach()
    list(FILTER built_sources INCLUDE REGEX "\\.cpp$")
    list(REMOVE_DUPLICATES built_sources)
    # The compile flags come from gcc builds, which know warnings clang does
    # not; clang before 16 takes zeroed automatic variables only behind a
    # switch of its own.
    set(tidy_extra_args --extra-arg=-Wno-unknown-warning-option)
    if(CLANG_TIDY_PROGRAM)
        execute_process(COMMAND ${CLANG_TIDY_PROGRAM} --version OUTPUT_VARIABLE tidy_version
                        ERROR_QUIET)
        string(REGEX MATCH "version ([0-9]+)" tidy_version "${tidy_version}")
        if(CMAKE_MATCH_1 AND CMAKE_MATCH_1 LESS 16)
            list(APPEND tidy_extra_args
                 --extra-arg=-enable-trivial-auto-var-init-zero-knowing-it-will-be-removed-from-clang)
        endif()
    endif()
    tool_test(
        NAME tidy
        NEEDS CLANG_TIDY_PROGRAM
        COMMAND ${CLANG_TIDY_PROGRAM} -p ${PROJECT_BINARY_DIR} --quiet ${tidy_extra_args}
                ${built_sources}
        PROPERTIES TIMEOUT 600 COST 400
    )
else()
    unavailable_test(tidy "needs the compile commands it reads, which CMAKE_EXPORT_COMPILE_COMMANDS=ON writes")
endif()

set_tests_properties(version facts format shellcheck tidy PROPERTIES LABELS maintainer)
