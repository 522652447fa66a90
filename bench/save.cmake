# A long game's save written and read; expat reads the same file.
find_package(EXPAT REQUIRED)
jorl_bench(save_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/save_bench.cpp
  DEPS jorl_game EXPAT::EXPAT)
