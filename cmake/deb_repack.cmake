# Run by cpack after it builds a .deb: CPack gives the archive's members the
# modes of its temporary files, which follow the umask. Rebuilding the
# archive with a deterministic ar (mode 644, time 0, owner 0) makes the
# package the same bytes under any umask.
find_program(EPOCHCLOCK_AR NAMES ar REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT deb MATCHES "\\.deb$")
        continue()
    endif()
    set(work ${deb}.members)
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work})
    execute_process(
        COMMAND ${EPOCHCLOCK_AR} t ${deb}
        OUTPUT_VARIABLE members OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY
    )
    string(REPLACE "\n" ";" members "${members}")
    execute_process(COMMAND ${EPOCHCLOCK_AR} x ${deb} WORKING_DIRECTORY ${work}
                    COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${deb})
    # debian-binary must stay first, so the members keep their order.
    execute_process(COMMAND ${EPOCHCLOCK_AR} rcD ${deb} ${members} WORKING_DIRECTORY ${work}
                    COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${work})
endforeach()
