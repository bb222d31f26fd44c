# The release archive of a static build, made by cpack's External generator
# from the files it staged: the program, its man page and the licences
# (not the systemd unit, which could not know where the binary is), in a
# directory named after the archive, whose name ends in what `uname -m`
# prints where the binary runs. GNU tar writes it the same bytes whoever
# builds it, under any umask: owned by root, readable by all, in name order,
# every file time the build's (cmake/source_date.cmake).
cmake_policy(VERSION 3.19...4.3)
include(${CMAKE_CURRENT_LIST_DIR}/elf_machine.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)

set(staged "${CPACK_TEMPORARY_DIRECTORY}")
set(binary "${staged}/${CPACK_EPOCHCLOCK_BINDIR}/epochclock")
elf_machine("${binary}" deb uname)
if(NOT uname)
    message(FATAL_ERROR "epochclock is built for ${ELF_MACHINE_READ}, which has no release "
                        "archive name: cmake/architectures.txt lists those we build for")
endif()
set(name "epochclock-${CPACK_PACKAGE_VERSION}-linux-${uname}")
set(top "${CPACK_TOPLEVEL_DIRECTORY}/archive")
file(REMOVE_RECURSE "${top}")
file(MAKE_DIRECTORY "${top}/${name}")
file(COPY "${staged}/" DESTINATION "${top}/${name}")

find_program(EPOCHCLOCK_TAR NAMES tar)
if(NOT EPOCHCLOCK_TAR)
    message(FATAL_ERROR "Making the release archive needs GNU tar")
endif()
set_source_date("${CPACK_EPOCHCLOCK_SOURCE_DIR}")
execute_process(
    COMMAND ${EPOCHCLOCK_TAR} --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
            --mode=go-w,a+rX --mtime=@$ENV{SOURCE_DATE_EPOCH} -cf - ${name}
    COMMAND gzip -9n
    OUTPUT_FILE "${CPACK_TOPLEVEL_DIRECTORY}/${name}.tar.gz" WORKING_DIRECTORY "${top}"
    COMMAND_ERROR_IS_FATAL ANY
)
set(CPACK_EXTERNAL_BUILT_PACKAGES "${CPACK_TOPLEVEL_DIRECTORY}/${name}.tar.gz")
