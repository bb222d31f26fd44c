# The Depends of a cross-built package, worked out from what its binary
# needs. dpkg-shlibdeps would read the target's own libc6 and libstdc++6,
# which a cross setup does not install. Instead each symbol version the
# binary asks for (GLIBC_2.34, GLIBCXX_3.4.32, CXXABI_1.3.9, ...) is given
# the version of the library's package that brought it: from the symbols
# file of its -ARCH-cross package on this machine, else of its native
# package, else from Debian 12's ARM lines in debian12-arm.symbols, else the
# number in a GLIBC or GCC tag, else the version of the cross package it
# was linked against.

# Debian package of each library a binary may link against.
set(deb_package_of_libc.so.6 libc6)
set(deb_package_of_libm.so.6 libc6)
set(deb_package_of_libstdc++.so.6 libstdc++6)
set(deb_package_of_libgcc_s.so.1 libgcc-s1)

# Sets OUT to the version of PACKAGE that introduced symbol version TAG,
# found in the order the head gives. A glibc or libgcc tag known to no
# symbols file or saved line is as old as its number.
function(deb_version_of_tag package arch tag out)
    foreach(candidate ${package}-${arch}-cross ${package})
        execute_process(
            COMMAND dpkg-query --control-path ${candidate} symbols
            OUTPUT_VARIABLE symbols_file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
        )
        if(EXISTS "${symbols_file}")
            file(STRINGS ${symbols_file} lines REGEX "^ ${tag}@${tag} ")
            if(lines MATCHES "^ [^ ]+ ([^ ]+)")
                set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
    # Symbol versions of ARM alone, which the symbols files of an amd64
    # build machine do not list.
    file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/debian12-arm.symbols saved)
    set(heading "")
    foreach(line IN LISTS saved)
        if(line MATCHES "^# ([^ ]+) ([^ ]+)$")
            set(heading "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
        elseif(heading STREQUAL "${package} ${arch}" AND line MATCHES "^ ([^ @]+)@[^ ]+ ([^ ]+)$"
               AND CMAKE_MATCH_1 STREQUAL tag)
            set(${out} ${CMAKE_MATCH_2} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    if(tag MATCHES "^(GLIBC|GCC)_([0-9.]+)$")
        set(${out} ${CMAKE_MATCH_2} PARENT_SCOPE)
        return()
    endif()
    # A tag of this architecture alone that no symbols file here lists (the
    # cross C++ library ships none) nor the saved ARM lines know: the
    # version of the library the binary was linked against surely has it.
    execute_process(
        COMMAND dpkg-query -W -f=\${Version} ${package}-${arch}-cross
        OUTPUT_VARIABLE linked OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
    )
    if(NOT linked MATCHES "^([0-9][0-9.]*)")
        message(FATAL_ERROR "No symbols file here says which version of ${package} brought ${tag}")
    endif()
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# Sets OUT to "pkg (>= version), ..." for BINARY, built for Debian
# architecture ARCH and read with READELF.
function(deb_depends binary arch readelf out)
    # binutils translates "File:" and "Name:"; dpkg-query is read in the
    # same locale. LC_ALL=C also makes gettext pass over LANGUAGE.
    set(ENV{LC_ALL} C)
    execute_process(
        COMMAND ${readelf} -V --wide ${binary}
        OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY
    )
    string(REPLACE "\n" ";" dump "${dump}")
    set(packages "")
    set(library "")
    foreach(line IN LISTS dump)
        if(line MATCHES "File: ([^ ]+)")
            set(library ${CMAKE_MATCH_1})
        elseif(library AND line MATCHES "Name: ([A-Z_]+_[0-9.]+)")
            set(tag ${CMAKE_MATCH_1})
            # The dynamic loader, whatever its name on the CPU (ld-linux.so.2,
            # ld64.so.1, ld.so.1, ...), is glibc's.
            if(library MATCHES "^ld[-.a-z0-9_]*\\.so\\.[0-9]+$")
                set(package libc6)
            else()
                set(package ${deb_package_of_${library}})
            endif()
            if(NOT package)
                message(FATAL_ERROR "${binary} needs ${library}, whose package is not known here")
            endif()
            deb_version_of_tag(${package} ${arch} ${tag} version)
            list(APPEND packages ${package})
            if(NOT DEFINED need_${package} OR version VERSION_GREATER need_${package})
                set(need_${package} ${version})
            endif()
        elseif(NOT line MATCHES "^ ")
            set(library "")
        endif()
    endforeach()
    # A binary that needs symbol versions needs them of some library: none
    # found means the dump was not read right, and the package would claim
    # to need nothing.
    if(NOT packages AND dump MATCHES "\\.gnu\\.version_r")
        message(FATAL_ERROR "readelf -V names no library in ${binary}'s version needs")
    endif()
    list(REMOVE_DUPLICATES packages)
    list(SORT packages)
    set(depends "")
    foreach(package IN LISTS packages)
        list(APPEND depends "${package} (>= ${need_${package}})")
    endforeach()
    list(JOIN depends ", " depends)
    set(${out} "${depends}" PARENT_SCOPE)
endfunction()
