find_package(SDL2 REQUIRED)
jorl_bench(jorl_sound_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_bench.cpp
  DEPS jorl_platform SDL2::SDL2)
