# Locates the X libraries: Xlib, Xlib's XCB connection and Xt through pkg-config, Motif (which
# ships no .pc file) by hand.
find_package(PkgConfig REQUIRED)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(X11_XCB REQUIRED IMPORTED_TARGET x11-xcb)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(Xt REQUIRED IMPORTED_TARGET xt)
pkg_check_modules(Xtst REQUIRED IMPORTED_TARGET xtst)

find_path(MOTIF_INCLUDE_DIR Xm/Xm.h REQUIRED)
find_library(MOTIF_LIBRARY Xm REQUIRED)
add_library(Motif::Xm UNKNOWN IMPORTED)
set_target_properties(Motif::Xm PROPERTIES
  IMPORTED_LOCATION "${MOTIF_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${MOTIF_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "PkgConfig::Xt;PkgConfig::X11")
