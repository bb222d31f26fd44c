# Installs dist/epochclock@.service.in as epochclock@.service in
# EPOCHCLOCK_SYSTEMD_UNIT_DIR. Its ExecStart must name the binary where this
# install puts it, and `cmake --install --prefix` may choose the prefix only
# then, so the installed copy is filled in place at install time: nothing is
# written into the build tree, which an install as root would leave
# root-owned.

# Either directory may be absolute, as Nix gives them; a relative one is
# under the prefix of the install, read when it runs.
function(installed_path out dir name)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}/${name}" PARENT_SCOPE)
    else()
        set(${out} "\${CMAKE_INSTALL_PREFIX}/${dir}/${name}" PARENT_SCOPE)
    endif()
endfunction()
installed_path(unit ${EPOCHCLOCK_SYSTEMD_UNIT_DIR} epochclock@.service)
installed_path(binary ${CMAKE_INSTALL_BINDIR} epochclock)

# Its own component, which the release archive leaves out: unpacked
# anywhere, it could not know where the binary is.
install(FILES dist/epochclock@.service.in DESTINATION ${EPOCHCLOCK_SYSTEMD_UNIT_DIR}
        RENAME epochclock@.service COMPONENT unit)
# A DESTDIR stages the files elsewhere; the unit still names the binary's
# final place. Rewriting the file keeps the mode the install gave it.
install(
    CODE "set(EPOCHCLOCK_BINARY \"${binary}\")
          file(READ \"\$ENV{DESTDIR}${unit}\" text)
          string(CONFIGURE \"\${text}\" text @ONLY)
          file(WRITE \"\$ENV{DESTDIR}${unit}\" \"\${text}\")"
    COMPONENT unit
)
