# The triangle rasteriser: sprite quads and fill rates per filler class and
# destination layout, beside pixman's transformed composite of the same
# picture in the same run.
find_package(PkgConfig REQUIRED)
pkg_check_modules(Pixman REQUIRED IMPORTED_TARGET pixman-1)
jorl_bench(raster_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/raster_bench.cpp
  DEPS jorl_raster PkgConfig::Pixman)
