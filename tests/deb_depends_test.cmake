# The Depends that cmake/deb_depends.cmake works out for a cross-built
# binary, case by case, from readelf dumps and symbols files (a stand-in
# readelf and dpkg-query in tests/deb_depends answer from them): dumps made
# up for each rule, and one saved from a real armhf build of the clock
# (armhf-epochclock.readelf), read with lines of Debian 12's real symbols
# files.
# Usage: cmake -P deb_depends_test.cmake
# Each case runs in a cmake of its own, so that a fatal error is an outcome.

if(DEFINED CASE_DIR)
    include(${CMAKE_CURRENT_LIST_DIR}/../cmake/deb_depends.cmake)
    deb_depends(${CASE_DIR}/dump ${ARCH} ${CMAKE_CURRENT_LIST_DIR}/deb_depends/readelf depends)
    message("${depends}")
    return()
endif()

# A readelf -V dump naming LIBRARY with TAGS, LIBRARY with TAGS, ...
function(dump out)
    set(text "")
    if(ARGN)
        set(text "Version needs section '.gnu.version_r' contains 2 entries:\n"
                 " Addr: 0x0000000000000848  Offset: 0x00000848  Link: 7 (.dynstr)\n")
    endif()
    foreach(item IN LISTS ARGN)
        if(item MATCHES "\\.so")
            string(APPEND text "  000000: Version: 1  File: ${item}  Cnt: 1\n")
        else()
            string(APPEND text "  0x0010:   Name: ${item}  Flags: none  Version: 2\n")
        endif()
    endforeach()
    string(APPEND text "\nVersion symbols section '.gnu.version' contains 1 entry:\n")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The cases' files go where the tests make theirs (TMPDIR, in the build
# tree), not among the build's own files.
set(fixtures $ENV{TMPDIR}/deb_depends_cases)
if(NOT DEFINED ENV{TMPDIR})
    set(fixtures ${CMAKE_CURRENT_BINARY_DIR}/deb_depends_cases)
endif()
set(failures 0)

# check(NAME DUMP EXPECTED [FILE CONTENT]...): with the files given (the
# symbols files and versions of the packages "installed"), the Depends of
# an armhf binary (or case_arch's) is EXPECTED, or the run fails with
# EXPECTED among its words when EXPECTED starts with "error: ".
function(check name dump expected)
    set(arch armhf)
    if(DEFINED case_arch)
        set(arch ${case_arch})
    endif()
    set(dir ${fixtures}/${name})
    file(REMOVE_RECURSE ${dir})
    file(WRITE ${dir}/dump "${dump}")
    set(files ${ARGN})
    while(files)
        list(POP_FRONT files file content)
        file(WRITE ${dir}/${file} "${content}\n")
    endwhile()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env FIXTURES=${dir}
                "PATH=${CMAKE_CURRENT_LIST_DIR}/deb_depends:$ENV{PATH}" ${CMAKE_COMMAND}
                -DCASE_DIR=${dir} -DARCH=${arch} -P ${CMAKE_CURRENT_LIST_FILE}
        RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE said
    )
    string(STRIP "${said}" said)
    string(REGEX REPLACE "[ \n]+" " " said "${said}")
    if(expected MATCHES "^error: (.*)")
        string(FIND "${said}" "${CMAKE_MATCH_1}" at)
        if(NOT failed OR at EQUAL -1)
            message(SEND_ERROR "${name}: wanted an error saying '${CMAKE_MATCH_1}', got: ${said}")
        endif()
    elseif(failed OR NOT said STREQUAL expected)
        message(SEND_ERROR "${name}: wanted '${expected}', got: ${said}")
    endif()
endfunction()

set(libc_symbols " GLIBC_2.4@GLIBC_2.4 2.4\n GLIBC_2.34@GLIBC_2.34 2.34")
set(cxx_symbols " CXXABI_1.3.9@CXXABI_1.3.9 5\n GLIBCXX_3.4.30@GLIBCXX_3.4.30 12\n GLIBCXX_3.4.32@GLIBCXX_3.4.32 13.1")

# Each library's newest tag sets its package's version; packages sorted.
dump(text libstdc++.so.6 GLIBCXX_3.4.30 CXXABI_1.3.9 libc.so.6 GLIBC_2.34 GLIBC_2.4)
check(newest_of_each "${text}" "libc6 (>= 2.34), libstdc++6 (>= 12)"
      libc6.symbols "${libc_symbols}" libstdc++6.symbols "${cxx_symbols}")
# The cross package's symbols file comes before the package's own.
dump(text libstdc++.so.6 GLIBCXX_3.4.30)
check(cross_first "${text}" "libstdc++6 (>= 11)" libstdc++6-armhf-cross.symbols
      " GLIBCXX_3.4.30@GLIBCXX_3.4.30 11" libstdc++6.symbols "${cxx_symbols}")
# glibc's and libgcc's tags that no symbols file lists are as old as their
# number; libm and the dynamic loader are glibc's.
dump(text libgcc_s.so.1 GCC_3.5 libm.so.6 GLIBC_2.29 ld-linux-armhf.so.3 GLIBC_2.4)
check(by_number "${text}" "libc6 (>= 2.29), libgcc-s1 (>= 3.5)")
# The dynamic loader under each name Debian's CPUs give it.
foreach(loader ld-linux.so.2 ld-linux-x86-64.so.2 ld64.so.1 ld64.so.2 ld.so.1
               ld-linux-riscv64-lp64d.so.1)
    dump(text ${loader} GLIBC_2.3)
    check(loader_${loader} "${text}" "libc6 (>= 2.3)")
endforeach()
# A C++ tag of one architecture alone that neither a symbols file here nor
# the saved ARM lines know: the upstream version of the cross library linked
# against.
dump(text libstdc++.so.6 CXXABI_NEW_1.0)
check(arch_only_tag "${text}" "libstdc++6 (>= 12.2.0)" libstdc++6-armhf-cross.version
      "12.2.0-14cross1")
check(arch_only_tag_unknown "${text}"
      "error: No symbols file here says which version of libstdc++6 brought CXXABI_NEW_1.0")
# ARM's own tags, with no symbols file here, for each architecture as
# Debian's own symbols files give them (the lines saved in
# cmake/debian12-arm.symbols).
set(library_of_libstdc++6 libstdc++.so.6)
set(library_of_libgcc-s1 libgcc_s.so.1)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../cmake/debian12-arm.symbols saved)
foreach(line IN LISTS saved)
    if(line MATCHES "^# (libstdc\\+\\+6|libgcc-s1) (armhf|armel)$")
        set(package ${CMAKE_MATCH_1})
        set(case_arch ${CMAKE_MATCH_2})
    elseif(line MATCHES "^ ([A-Z_]+_[0-9.]+)@[^ ]+ ([^ ]+)$")
        dump(text ${library_of_${package}} ${CMAKE_MATCH_1})
        check(debian_${package}_${case_arch}_${CMAKE_MATCH_1} "${text}" "${package} (>= ${CMAKE_MATCH_2})")
    endif()
endforeach()
unset(case_arch)
dump(text libfoo.so.1 FOO_1.0)
check(unknown_library "${text}" "error: needs libfoo.so.1, whose package is not known here")
# The real armhf binary: its ARM-only C++ tag is as old as its newest
# GLIBCXX one.
file(READ ${CMAKE_CURRENT_LIST_DIR}/deb_depends/armhf-epochclock.readelf real_armhf)
check(real_armhf "${real_armhf}" "libc6 (>= 2.34), libgcc-s1 (>= 3.5), libstdc++6 (>= 4.4)"
      libc6.symbols " GLIBC_2.4@GLIBC_2.4 2.4\n GLIBC_2.34@GLIBC_2.34 2.34"
      libstdc++6.symbols
      " GLIBCXX_3.4@GLIBCXX_3.4 4.1.1\n GLIBCXX_3.4.9@GLIBCXX_3.4.9 4.2.1\n GLIBCXX_3.4.11@GLIBCXX_3.4.11 4.4"
      libstdc++6-armhf-cross.version "12.2.0-14cross1")
# No symbol versions at all: nothing to depend on.
dump(text)
check(none "${text}" "")
# A dump in another language names libraries in words not looked for: an
# error, not a package that needs nothing.
string(REPLACE "File:" "Fichier:" text "${real_armhf}")
string(REPLACE "Name:" "Nom:" text "${text}")
check(not_read "${text}" "error: readelf -V names no library")
