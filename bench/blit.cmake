# Software blits per route, destination format and sprite size, beside
# pixman blitting the same sprite onto a buffer of the same format.
jorl_bench(blit_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/blit_bench.cpp
  DEPS jorl_image jorl_draw PkgConfig::Pixman)
