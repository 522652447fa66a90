# Rotated and stretched blits beside pixman's transformed composites
# (nearest and bilinear) of the same picture in the same run.
jorl_bench(transform_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/transform_bench.cpp
  DEPS jorl_image jorl_draw jorl_raster PkgConfig::Pixman)
