# Run by cpack after it builds a package, to make it the same bytes
# whoever builds it, under any umask.
# - A .deb: CPack gives the archive's members the modes of its temporary
#   files, which follow the umask. It is rebuilt with a deterministic ar
#   (mode 644, time 0, owner 0).
# - The release archive (EPOCHCLOCK_RELEASE_ARCHIVE, set by
#   cpack_project.cmake): CPack names the builder as the owner of every
#   file, and its directories follow the umask. It is rebuilt by GNU tar,
#   owned by root, readable by all, in name order, with every file time the
#   build's SOURCE_DATE_EPOCH (set there too).
find_program(EPOCHCLOCK_AR NAMES ar)
find_program(EPOCHCLOCK_TAR NAMES tar)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    set(work ${package}.members)
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work})
    if(package MATCHES "\\.deb$")
        if(NOT EPOCHCLOCK_AR)
            message(FATAL_ERROR "Making the .deb reproducible needs ar (Debian: binutils)")
        endif()
        execute_process(
            COMMAND ${EPOCHCLOCK_AR} t ${package}
            OUTPUT_VARIABLE members OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY
        )
        string(REPLACE "\n" ";" members "${members}")
        execute_process(COMMAND ${EPOCHCLOCK_AR} x ${package} WORKING_DIRECTORY ${work}
                        COMMAND_ERROR_IS_FATAL ANY)
        file(REMOVE ${package})
        # debian-binary must stay first, so the members keep their order.
        execute_process(COMMAND ${EPOCHCLOCK_AR} rcD ${package} ${members}
                        WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
    elseif(EPOCHCLOCK_RELEASE_ARCHIVE)
        if(NOT EPOCHCLOCK_TAR)
            message(FATAL_ERROR "Making the release archive reproducible needs GNU tar")
        endif()
        set(times "")
        if(DEFINED ENV{SOURCE_DATE_EPOCH})
            set(times "--mtime=@$ENV{SOURCE_DATE_EPOCH}")
        endif()
        execute_process(COMMAND ${EPOCHCLOCK_TAR} -xpzf ${package} WORKING_DIRECTORY ${work}
                        COMMAND_ERROR_IS_FATAL ANY)
        file(REMOVE ${package})
        execute_process(
            COMMAND ${EPOCHCLOCK_TAR} --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
                    --mode=go-w,a+rX
                    ${times} -cf - ${CPACK_PACKAGE_FILE_NAME}
            COMMAND gzip -9n
            OUTPUT_FILE ${package} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY
        )
    endif()
    file(REMOVE_RECURSE ${work})
endforeach()
