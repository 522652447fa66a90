# The triangle rasteriser: sprite quads and fill rates per filler class and
# destination layout, beside pixman's transformed composite of the same
# picture in the same run.
jorl_bench(raster_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/raster_bench.cpp
  DEPS jorl_raster PkgConfig::Pixman)
