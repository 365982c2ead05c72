# Locates libvips through pkg-config, once for every folder that reads or writes images with it:
# src/imaging and src/formats, the simulated thin section, the tests' photographs and the benchmarks.
find_package(PkgConfig REQUIRED)
pkg_check_modules(Vips REQUIRED IMPORTED_TARGET vips)
