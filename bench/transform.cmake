# Rotated, matrix and stretched blits beside pixman's transformed composites
# of the same picture, sampled where ours samples.
jorl_bench(transform_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/transform_bench.cpp
  DEPS jorl_image jorl_draw jorl_raster PkgConfig::Pixman)
