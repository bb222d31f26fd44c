# A Debian package built by CPack from the install rules, or the release
# archive of a static build: `cpack` in a configured build directory, or
# `cpack --preset debian` (or static).

# The package's copyright file, changelog, architecture and reproducible
# rebuild, and the release archive, come from CPack scripts that CMake
# 3.19 brought; an older CMake builds and installs, but does not package.
if(CMAKE_VERSION VERSION_LESS 3.19)
    message(STATUS "Debian packaging with cpack needs CMake 3.19 or later; not offered")
    set(EPOCHCLOCK_PACKAGING OFF)
    return()
endif()
set(EPOCHCLOCK_PACKAGING ON)

set(CPACK_PACKAGE_NAME epochclock)
set(CPACK_PACKAGE_VENDOR "The epochclock authors")
# A distribution packaging it puts its own maintainer in
# EPOCHCLOCK_MAINTAINER. Else it is dist/debian/control's, read at each
# configure. The project has no mail address, and Debian asks for one:
# names under .invalid are reserved never to be anyone's, so that one
# claims no real mailbox.
set(EPOCHCLOCK_MAINTAINER "" CACHE STRING "The Debian package's Maintainer field (empty: dist/debian/control's)")
set(CPACK_PACKAGE_CONTACT "${EPOCHCLOCK_MAINTAINER}")
if(NOT CPACK_PACKAGE_CONTACT)
    set(control ${PROJECT_SOURCE_DIR}/dist/debian/control)
    if(EXISTS ${control})
        file(STRINGS ${control} CPACK_PACKAGE_CONTACT REGEX "^Maintainer: ")
        string(REPLACE "Maintainer: " "" CPACK_PACKAGE_CONTACT "${CPACK_PACKAGE_CONTACT}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${control})
    endif()
    if(NOT CPACK_PACKAGE_CONTACT)
        message(FATAL_ERROR "dist/debian/control names no Maintainer: set EPOCHCLOCK_MAINTAINER")
    endif()
endif()
# The description: its first line the summary, the rest the long text, as
# dist/debian's control file gets it too (tools/debian-package).
file(STRINGS ${PROJECT_SOURCE_DIR}/dist/description description)
list(POP_FRONT description CPACK_PACKAGE_DESCRIPTION_SUMMARY)
list(JOIN description "\n" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# A dynamic build is for Debian (cmake/deb_package.cmake). A static one is
# for the release archive of its CPU (cmake/release_archive.cmake), which
# takes what the install puts in place but the systemd unit.
set(CPACK_GENERATOR DEB)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_package.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_package.cmake)
if(EPOCHCLOCK_STATIC)
    set(CPACK_GENERATOR External)
    set(CPACK_EXTERNAL_ENABLE_STAGING ON)
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/release_archive.cmake)
    set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};epochclock;Unspecified;/")
endif()
# What the build knows that those scripts need; cpack hands each CPACK_
# variable to them.
set(CPACK_EPOCHCLOCK_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_EPOCHCLOCK_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_EPOCHCLOCK_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_EPOCHCLOCK_CXX_COMPILER ${CMAKE_CXX_COMPILER})
set(CPACK_EPOCHCLOCK_CROSSCOMPILING ${CMAKE_CROSSCOMPILING})
set(CPACK_EPOCHCLOCK_READELF ${CMAKE_READELF})

# `cpack --config CPackSourceConfig.cmake` packs the source tree: without
# git's data, build/ or this build directory. The patterns are matched
# against absolute paths, so they are anchored at the source and build
# directories, or a checkout under a directory named build would lose
# every file.
# A release's source tarball is made by tools/release-tarball instead, from
# a commit's files.
set(CPACK_VERBATIM_VARIABLES ON)
function(regex_quote out path)
    string(REGEX REPLACE "([.+*?^$|()])" "\\\\\\1" quoted "${path}")
    set(${out} "${quoted}" PARENT_SCOPE)
endfunction()
regex_quote(source_re "${PROJECT_SOURCE_DIR}")
regex_quote(binary_re "${PROJECT_BINARY_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "^${source_re}/\\.git/" "^${source_re}/build/" "^${binary_re}/")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# Native builds have dpkg-shlibdeps work out the dependencies; cross
# builds work them out from the binary's symbol versions (deb_depends.cmake).
if(NOT CMAKE_CROSSCOMPILING)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
