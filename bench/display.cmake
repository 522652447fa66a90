# Presenting a frame: the display surfaces' copies and stretches.
jorl_bench(display_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_bench.cpp
  DEPS jorl_platform)
