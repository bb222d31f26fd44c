# A Debian package built by CPack from the install rules: `cpack` in a
# configured build directory, or `cpack --preset release` (or a cross
# preset: i386, armhf, arm64).

set(CPACK_PACKAGE_NAME epochclock)
set(CPACK_PACKAGE_VENDOR "The epochclock authors")
# The project has no mail address, and Debian asks for one. Names under
# .invalid are reserved never to be anyone's, so this one claims no real
# mailbox; a distribution packaging it puts its own maintainer here.
set(EPOCHCLOCK_MAINTAINER "The epochclock authors <nobody@epochclock.invalid>"
    CACHE STRING "The Debian package's Maintainer field")
set(CPACK_PACKAGE_CONTACT "${EPOCHCLOCK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen terminal clock showing the UNIX time")
string(
    CONCAT CPACK_PACKAGE_DESCRIPTION
    "epochclock fills the terminal with the word UNIX in block letters and,\n"
    "under it, the current UNIX time: the whole seconds since 1970-01-01\n"
    "00:00:00 UTC. It redraws the screen once a second until interrupted.\n"
    "It reads no arguments, environment or keyboard, and writes the same\n"
    "frames to a file or a pipe.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

if(CMAKE_CROSSCOMPILING)
    # dpkg-shlibdeps reads the target's own libc6 and libstdc++6, which a
    # cross setup does not install, so the dependencies are written out:
    # glibc 2.34 brought the 64-bit time calls, and the C++ library is that
    # of the compiler. tests/cross_test.sh checks the binary needs no more.
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${EPOCHCLOCK_DEB_ARCH})
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12)")
else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# Debian's copyright file and changelog, made from LICENSE and CHANGELOG.md.
set(debian_docs ${PROJECT_BINARY_DIR}/debian)
add_custom_command(
    OUTPUT ${debian_docs}/copyright ${debian_docs}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${debian_docs}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT_DIR=${debian_docs}
            -DMAINTAINER=${EPOCHCLOCK_MAINTAINER} -P ${PROJECT_SOURCE_DIR}/cmake/debian_docs.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
            ${PROJECT_SOURCE_DIR}/cmake/debian_docs.cmake
    VERBATIM
)
add_custom_target(debian_docs ALL DEPENDS ${debian_docs}/copyright ${debian_docs}/changelog.gz)
install(FILES ${debian_docs}/copyright ${debian_docs}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Checks made when cpack starts, and the time stamp of a reproducible build.
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_checks.cmake.in
               ${PROJECT_BINARY_DIR}/cpack_checks.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_checks.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_repack.cmake)

include(CPack)
