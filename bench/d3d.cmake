# The 3-D path: cutting an image into texture pieces and uploading it, the
# vertices of a full-screen blit, and a frame's copy out of the SDL device.
jorl_bench(d3d_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/d3d_bench.cpp
  DEPS jorl_display jorl_platform_headless jorl_platform_sdl PkgConfig::Pixman)
