# The triangle rasteriser: sprite quads and fill rates per filler class and
# destination layout, beside pixman drawing the same quad onto a buffer of
# the same layout.
jorl_bench(raster_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/raster_bench.cpp
  DEPS jorl_raster jorl_draw PkgConfig::Pixman)
