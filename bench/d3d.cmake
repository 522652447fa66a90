# The 3-D path: cutting an image into texture pieces and uploading it on
# SDL's software renderer beside SDL's own upload, the vertices of a
# full-screen blit, and a frame's copy out of the SDL device.
find_package(SDL2 REQUIRED)
jorl_bench(d3d_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/d3d_bench.cpp
  DEPS jorl_display jorl_platform_headless jorl_platform_sdl PkgConfig::Pixman SDL2::SDL2)
