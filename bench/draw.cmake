# Software fills and lines per destination format, beside pixman's fill.
jorl_bench(draw_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/draw_bench.cpp
  DEPS jorl_draw PkgConfig::Pixman)
