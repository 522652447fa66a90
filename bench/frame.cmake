# One typical frame in software, 32-bit and 5-6-5, beside pixman making the
# same drawing calls into a surface of the same format.
jorl_bench(frame_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/frame_bench.cpp
    ${CMAKE_SOURCE_DIR}/tests/engine/display/DisplayTestHost.cpp
  DEPS jorl_display jorl_font jorl_mkfont_lib jorl_raster jorl_platform_headless PkgConfig::Pixman)
add_dependencies(frame_bench jorl_game_fonts)
target_compile_definitions(frame_bench PRIVATE JORL_GAMEFONTS_DIR="${JORL_GAME_DATA_DIR}/fonts")
