# A Debian package built by CPack from the install rules: `cpack` in a
# configured build directory, or `cpack --preset release`.

set(CPACK_PACKAGE_NAME epochclock)
set(CPACK_PACKAGE_VENDOR "The epochclock project")
# Also the package's Maintainer: the project, which has no address of its own.
set(CPACK_PACKAGE_CONTACT "The epochclock project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen terminal clock showing the UNIX time")
string(
    CONCAT CPACK_PACKAGE_DESCRIPTION
    "epochclock fills the terminal with the word UNIX in block letters and,\n"
    "under it, the current UNIX time: the whole seconds since 1970-01-01\n"
    "00:00:00 UTC. It redraws the screen once a second until interrupted.\n"
    "It reads no arguments, environment or keyboard, and writes the same\n"
    "frames to a file or a pipe.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
