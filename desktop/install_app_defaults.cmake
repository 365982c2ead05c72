# Install-time step: copies the application defaults files "mavo" and "MavoView" into X11/app-defaults below the
# system configuration directory of the prefix in force now, by GNUInstallDirs' own rule: /etc for
# the prefixes / and /usr (so /etc/X11/app-defaults, where the X toolkit looks), /etc/opt/NAME for
# /opt/NAME, PREFIX/etc otherwise. file(INSTALL) honours DESTDIR.
function(mavo_install_app_defaults)
  if(MAVO_APP_DEFAULTS_DIR)
    set(directory "${MAVO_APP_DEFAULTS_DIR}")
  else()
    set(CMAKE_INSTALL_LIBDIR lib)  # unused here; spares the module guessing an architecture
    include(GNUInstallDirs)
    set(sysconfdir "${MAVO_SYSCONFDIR}")
    GNUInstallDirs_get_absolute_install_dir(full_sysconfdir sysconfdir SYSCONFDIR)
    set(directory "${full_sysconfdir}/X11/app-defaults")
  endif()
  file(INSTALL DESTINATION "${directory}" TYPE FILE FILES ${MAVO_APP_DEFAULTS_FILES})
endfunction()
mavo_install_app_defaults()
