# The Debian package: `cpack -G DEB` in a build tree. The package installs under /usr whatever
# prefix the tree was configured with, so the application defaults land in /etc/X11/app-defaults.
set(CPACK_PACKAGE_NAME mavo)
set(CPACK_PACKAGE_VENDOR "mavo developers")
set(CPACK_PACKAGE_CONTACT "${MAVO_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interference colour chart for the X Window System")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

# Install through DESTDIR with the prefix /usr: the install-time rule for the defaults file then
# sees /usr and chooses /etc/X11/app-defaults, which goes into the package like every other file.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above is the first line of the Description field; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "mavo draws the colours that a birefringent plate shows between
crossed polarisers as its retardation grows from 0 to 2500 nm, computed
from the CIE colour-matching functions for one of eleven illuminants.
It is a Motif program for petrographers and microscopists who read
thickness and birefringence from interference colours.")
# Depends: whatever the binary links, found by dpkg-shlibdeps (libxm4, libxt6, libx11-6, libc6).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The application defaults name Lucida fonts, which Debian ships in the first two packages; without
# them the toolkit warns once per font and falls back to its default font. mavo-chart sets the
# Michel-Levy chart's text in DejaVu Sans; without it fontconfig picks whatever sans font there is.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-75dpi | xfonts-100dpi, fonts-dejavu-core")
# The defaults files are configuration files: dpkg keeps a user's edits on upgrade.
if(MAVO_APP_DEFAULTS_DIR)
  set(packaged_app_defaults_dir "${MAVO_APP_DEFAULTS_DIR}")
else()
  set(packaged_app_defaults_dir "/etc/X11/app-defaults")
endif()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/debian/conffiles
     CONTENT "${packaged_app_defaults_dir}/mavo\n${packaged_app_defaults_dir}/MavoView\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
