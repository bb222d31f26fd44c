# EPOCHCLOCK_STATIC links the C and C++ runtimes into the binary, so that
# one file runs on any Linux of its CPU: static-pie where the toolchain can
# (address-space randomisation still covers the binary), else plain static.
# A toolchain that can do neither stops the configure (naming the packages
# to install where the static libraries are missing, else pointing to the
# configure log); it never falls back to a dynamic binary. Included after
# hardening.cmake, once the epochclock target exists.

option(EPOCHCLOCK_STATIC "Link the C and C++ runtimes statically (static-pie where the toolchain can)" OFF)
if(NOT EPOCHCLOCK_STATIC)
    return()
endif()

if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    message(FATAL_ERROR "EPOCHCLOCK_STATIC=ON cannot be built with a sanitizer (-fsanitize in "
                        "CMAKE_CXX_FLAGS): the sanitizers' runtimes must be loaded as shared "
                        "libraries, which a static binary has none of.")
endif()

include(CheckCXXSourceCompiles)

# Sets OUT to TRUE when a C++ program that writes to std::cout links with
# the link options in ARGN. Only a success is cached: once the missing
# library is installed, configuring again tries anew.
function(links_with out)
    set(CMAKE_REQUIRED_LINK_OPTIONS ${ARGN})
    set(CMAKE_REQUIRED_FLAGS -fPIE)
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles("#include <iostream>
        int main() { std::cout << 1 << std::endl; }" ${out})
    set(result ${${out}})
    if(NOT result)
        unset(${out} CACHE)
    endif()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# Stops the configure, naming each static library the compiler cannot find.
function(static_libraries_missing)
    set(missing "")
    string(REGEX MATCH "^[0-9]+" gcc_major "${CMAKE_CXX_COMPILER_VERSION}")
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set(gcc_major "N")
    endif()
    set(package_of_libc.a "libc6-dev (Fedora: glibc-static)")
    set(package_of_libstdc++.a "libstdc++-${gcc_major}-dev (Fedora: libstdc++-static)")
    foreach(library libc.a libstdc++.a)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                        OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(NOT IS_ABSOLUTE "${found}")
            list(APPEND missing "${library} (Debian: ${package_of_${library}}; for a cross "
                                "compiler, the package of that name ending in -ARCH-cross)")
        endif()
    endforeach()
    if(missing)
        string(REPLACE ";" "\n  " missing "${missing}")
        message(FATAL_ERROR "EPOCHCLOCK_STATIC=ON needs the static C and C++ libraries, and "
                            "${CMAKE_CXX_COMPILER} cannot find:\n  ${missing}")
    endif()
    set(log CMakeFiles/CMakeError.log)
    if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.26)
        set(log CMakeFiles/CMakeConfigureLog.yaml)
    endif()
    message(FATAL_ERROR "EPOCHCLOCK_STATIC=ON: ${CMAKE_CXX_COMPILER} links no static program, "
                        "with -static-pie or -static; the configure log (${log}) says why.")
endfunction()

links_with(EPOCHCLOCK_LINKS_STATIC_PIE -static-pie)
if(EPOCHCLOCK_LINKS_STATIC_PIE)
    # Among the libraries, -static-pie comes after CMake's own -pie on the
    # link line, which would otherwise override it.
    set_target_properties(epochclock PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(epochclock PRIVATE -static-pie)
    message(STATUS "Linking epochclock static-pie")
    return()
endif()
links_with(EPOCHCLOCK_LINKS_STATIC -static)
if(NOT EPOCHCLOCK_LINKS_STATIC)
    static_libraries_missing()
endif()
# A static executable that is not static-pie is loaded at a fixed address.
set_target_properties(epochclock PROPERTIES POSITION_INDEPENDENT_CODE OFF)
target_link_options(epochclock PRIVATE -static)
message(STATUS "Linking epochclock static, not static-pie: the toolchain has no static-pie")
