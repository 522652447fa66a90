# Software blits per route, destination format and sprite size, beside
# pixman, SDL's blitter and a plain copy of the same bytes.
find_package(SDL2 REQUIRED)
jorl_bench(blit_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/blit_bench.cpp
  DEPS jorl_image jorl_draw PkgConfig::Pixman SDL2::SDL2)
