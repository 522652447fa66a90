# Presenting a frame: the display surfaces' copies and stretches, the keyed
# copy beside SDL's.
find_package(SDL2 REQUIRED)
jorl_bench(display_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_bench.cpp
  DEPS jorl_platform SDL2::SDL2)
