# The Depends of a cross-built package, worked out from what its binary
# needs. dpkg-shlibdeps would read the target's own libc6 and libstdc++6,
# which a cross setup does not install. Instead each symbol version the
# binary asks for (GLIBC_2.34, GLIBCXX_3.4.32, CXXABI_1.3.9, ...) is looked
# up in the symbols file of the library's Debian package on this machine,
# whose "TAG@TAG VERSION" lines give the package version that brought it.
# Symbol versions name the same interfaces on every architecture.

# Debian package of each library a binary may link against.
set(deb_package_of_libc.so.6 libc6)
set(deb_package_of_libm.so.6 libc6)
set(deb_package_of_libstdc++.so.6 libstdc++6)
set(deb_package_of_libgcc_s.so.1 libgcc-s1)

# The package version that introduced symbol version TAG, from the symbols
# file of PACKAGE; a glibc tag missing there (one of another architecture's
# first versions, like GLIBC_2.17) is as old as its number.
function(deb_version_of_tag package tag out)
    execute_process(
        COMMAND dpkg-query --control-path ${package} symbols
        OUTPUT_VARIABLE symbols_file OUTPUT_STRIP_TRAILING_WHITESPACE
    )
    if(NOT EXISTS "${symbols_file}")
        message(FATAL_ERROR "No symbols file for ${package} here (dpkg-query --control-path)")
    endif()
    file(STRINGS ${symbols_file} lines REGEX "^ ${tag}@${tag} ")
    if(lines MATCHES "^ [^ ]+ ([^ ]+)")
        set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
    elseif(tag MATCHES "^GLIBC_([0-9.]+)$")
        set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
    else()
        message(FATAL_ERROR "${symbols_file} does not say which version brought ${tag}")
    endif()
endfunction()

# Sets OUT to "pkg (>= version), ..." for BINARY, read with READELF.
function(deb_depends binary readelf out)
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
            if(library MATCHES "^ld-linux")
                set(package libc6)
            else()
                set(package ${deb_package_of_${library}})
            endif()
            if(NOT package)
                message(FATAL_ERROR "${binary} needs ${library}, whose package is not known here")
            endif()
            deb_version_of_tag(${package} ${tag} version)
            list(APPEND packages ${package})
            if(NOT DEFINED need_${package} OR version VERSION_GREATER need_${package})
                set(need_${package} ${version})
            endif()
        elseif(NOT line MATCHES "^ ")
            set(library "")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES packages)
    list(SORT packages)
    set(depends "")
    foreach(package IN LISTS packages)
        list(APPEND depends "${package} (>= ${need_${package}})")
    endforeach()
    list(JOIN depends ", " depends)
    set(${out} "${depends}" PARENT_SCOPE)
endfunction()
