# The Debian package's own rules, run by cpack twice: once its files are
# staged (CPACK_PRE_BUILD_SCRIPTS) and once the package is made
# (CPACK_POST_BUILD_SCRIPTS). What the build knows comes as CPACK_EPOCHCLOCK_
# variables (cmake/package.cmake). cpack runs them for every generator;
# for any but DEB (the release archive, the source package) they do nothing.
cmake_policy(VERSION 3.19...4.3)
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/elf_machine.cmake)

# staged_path(OUT DIR NAME): where the staged tree holds NAME of the
# install directory DIR, which may be absolute, as Nix gives them.
function(staged_path out dir name)
    if(NOT IS_ABSOLUTE "${dir}")
        set(dir "${CPACK_PACKAGING_INSTALL_PREFIX}/${dir}")
    endif()
    set(${out} "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${dir}/${name}" PARENT_SCOPE)
endfunction()

# CPack finds the binaries to hand dpkg-shlibdeps with file. Without
# dpkg-shlibdeps it would warn and build a package with no Depends at all,
# and without file it would stop; here either stops, saying what to install.
function(check_tools)
    find_program(EPOCHCLOCK_DPKG_SHLIBDEPS dpkg-shlibdeps)
    find_program(EPOCHCLOCK_FILE file)
    if(NOT EPOCHCLOCK_DPKG_SHLIBDEPS OR NOT EPOCHCLOCK_FILE)
        message(FATAL_ERROR "Building the Debian package needs dpkg-shlibdeps and file, to work "
                            "out its dependencies: apt-get install dpkg-dev file")
    endif()
endfunction()

# The architecture is that of the binary staged, whatever a toolchain file,
# the compiler's name or the command line claims, so no binary is labelled
# with another. A CPU we do not build for, as a Debian port may be, is named
# by dpkg-architecture from the compiler's target.
function(set_architecture binary)
    elf_machine("${binary}" arch uname)
    if(NOT arch)
        execute_process(COMMAND "${CPACK_EPOCHCLOCK_CXX_COMPILER}" -dumpmachine OUTPUT_VARIABLE triplet
                        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND dpkg-architecture -t ${triplet} -qDEB_HOST_ARCH
                        OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(NOT arch)
            message(FATAL_ERROR "epochclock is built for ${ELF_MACHINE_READ}, which no Debian "
                                "architecture names")
        endif()
    endif()
    if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE AND NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE STREQUAL arch)
        message(FATAL_ERROR "The package is to be ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}, but "
                            "epochclock is built for ${arch}")
    endif()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${arch} PARENT_SCOPE)
endfunction()

# Debian's copyright file and changelog, made from LICENSE and CHANGELOG.md,
# join the staged files in the documentation directory; a plain `cmake
# --install` has neither. Then every staged directory gets mode 755, so
# that packages made under any umask are the same bytes.
function(stage_debian_docs)
    set(SOURCE_DIR "${CPACK_EPOCHCLOCK_SOURCE_DIR}")
    set(OUTPUT_DIR "${CPACK_TOPLEVEL_DIRECTORY}/deb-docs")
    set(MAINTAINER "${CPACK_PACKAGE_CONTACT}")
    file(REMOVE_RECURSE ${OUTPUT_DIR})
    file(MAKE_DIRECTORY ${OUTPUT_DIR})
    include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/debian_docs.cmake)
    staged_path(docdir "${CPACK_EPOCHCLOCK_DOCDIR}" "")
    file(COPY ${OUTPUT_DIR}/copyright ${OUTPUT_DIR}/changelog.gz DESTINATION ${docdir}
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY ${entry})
            file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                            GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        endif()
    endforeach()
endfunction()

# CPack gives the .deb's members the modes of its temporary files, which
# follow the umask: the package is rebuilt with a deterministic ar (mode
# 644, time 0, owner 0), debian-binary first as dpkg wants it.
function(rebuild_deterministically package)
    find_program(EPOCHCLOCK_AR NAMES ar)
    if(NOT EPOCHCLOCK_AR)
        message(FATAL_ERROR "Making the .deb reproducible needs ar (Debian: binutils)")
    endif()
    set(work ${package}.members)
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work})
    execute_process(COMMAND ${EPOCHCLOCK_AR} t ${package} OUTPUT_VARIABLE members
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" members "${members}")
    execute_process(COMMAND ${EPOCHCLOCK_AR} x ${package} WORKING_DIRECTORY ${work}
                    COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${package})
    execute_process(COMMAND ${EPOCHCLOCK_AR} rcD ${package} ${members} WORKING_DIRECTORY ${work}
                    COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${work})
endfunction()

if(NOT CPACK_PACKAGE_FILES)
    # Staged, not yet made.
    check_tools()
    staged_path(binary "${CPACK_EPOCHCLOCK_BINDIR}" epochclock)
    set_architecture("${binary}")
    # Native builds have dpkg-shlibdeps work out the Depends; a cross
    # build's comes from its binary's symbol versions.
    if(CPACK_EPOCHCLOCK_CROSSCOMPILING)
        include(${CMAKE_CURRENT_LIST_DIR}/deb_depends.cmake)
        deb_depends("${binary}" ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE} "${CPACK_EPOCHCLOCK_READELF}"
                    CPACK_DEBIAN_PACKAGE_DEPENDS)
    endif()
    include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
    set_source_date("${CPACK_EPOCHCLOCK_SOURCE_DIR}")
    stage_debian_docs()
else()
    foreach(package IN LISTS CPACK_PACKAGE_FILES)
        rebuild_deterministically(${package})
    endforeach()
endif()
