# Software fills and lines per destination format, beside pixman's fill.
find_package(PkgConfig REQUIRED)
pkg_check_modules(Pixman REQUIRED IMPORTED_TARGET pixman-1)
jorl_bench(draw_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/draw_bench.cpp
  DEPS jorl_draw PkgConfig::Pixman)
