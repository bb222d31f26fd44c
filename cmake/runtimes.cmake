# What a static build carries of the C and C++ runtimes, for the NOTICE in
# its release archive: their versions, and where their corresponding
# sources are. Sets EPOCHCLOCK_RUNTIMES to that text.

# Sets OUT to the value the compiler, with the build's flags, gives MACRO
# once HEADER is included.
function(runtime_macro out header macro)
    separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
    file(WRITE ${PROJECT_BINARY_DIR}/runtime_macro.cpp "#include <${header}>\n")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -dM -E ${PROJECT_BINARY_DIR}/runtime_macro.cpp
                    OUTPUT_VARIABLE macros ERROR_QUIET)
    string(REGEX MATCH "#define ${macro} ([^\n]*)" found "${macros}")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Sets OUT to the Debian source package SOURCE (a regular expression) and
# its version that the library the compiler links as LIBRARY was built
# from; empty off Debian. A cross toolchain's package is built from a
# source of its own (cross-toolchain-base, gcc-12-cross) out of the real
# one, which its Built-Using field names.
function(debian_source out library source_name)
    set(${out} "" PARENT_SCOPE)
    find_program(DPKG_QUERY dpkg-query)
    if(NOT DPKG_QUERY)
        return()
    endif()
    separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -print-file-name=${library}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT IS_ABSOLUTE "${path}")
        return()
    endif()
    get_filename_component(path "${path}" REALPATH)
    execute_process(COMMAND ${DPKG_QUERY} -S "${path}" OUTPUT_VARIABLE owner
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(failed)
        return()
    endif()
    string(REGEX REPLACE ":[^:]*$" "" package "${owner}")
    execute_process(COMMAND ${DPKG_QUERY} -W "-f=\${Built-Using}" ${package}
                    OUTPUT_VARIABLE built_using OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(built_using MATCHES "(^|, )(${source_name}) \\(= ([^)]+)\\)")
        set(${out} "${CMAKE_MATCH_2} ${CMAKE_MATCH_3} (built into ${package})" PARENT_SCOPE)
        return()
    endif()
    execute_process(COMMAND ${DPKG_QUERY} -W "-f=\${source:Package} \${source:Version}" ${package}
                    OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set(${out} "${source} (source of ${package})" PARENT_SCOPE)
endfunction()

runtime_macro(glibc_major features.h __GLIBC__)
runtime_macro(glibc_minor features.h __GLIBC_MINOR__)
set(glibc "the GNU C Library ${glibc_major}.${glibc_minor}")
if(NOT glibc_major)
    set(glibc "a C library other than glibc")
endif()
set(gcc "GCC ${CMAKE_CXX_COMPILER_VERSION}")
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    runtime_macro(libstdcxx_release cstddef _GLIBCXX_RELEASE)
    set(gcc "GCC ${libstdcxx_release}")
endif()
debian_source(glibc_source libc.a glibc)
debian_source(libstdcxx_source libstdc++.a "gcc-[0-9]+")
debian_source(libgcc_source libgcc.a "gcc-[0-9]+")

set(EPOCHCLOCK_RUNTIMES "- ${glibc}\n- libstdc++ and libgcc of ${gcc}\n")
if(glibc_source OR libstdcxx_source OR libgcc_source)
    string(APPEND EPOCHCLOCK_RUNTIMES
           "\nTheir corresponding sources are these Debian source packages, which\n"
           "`apt-get source NAME=VERSION` fetches or https://snapshot.debian.org/\n"
           "keeps:\n\n")
    foreach(source IN LISTS glibc_source libstdcxx_source libgcc_source)
        string(APPEND EPOCHCLOCK_RUNTIMES "- ${source}\n")
    endforeach()
else()
    string(APPEND EPOCHCLOCK_RUNTIMES
           "\nTheir corresponding sources are those of the distribution's packages\n"
           "of these versions.\n")
endif()
