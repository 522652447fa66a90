# Text: a 60-character line in the game's medium image font and in a 10
# point system font, into memory and onto a 32-bit surface, beside pixman
# setting the same glyphs through its glyph cache.
jorl_bench(font_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/font_bench.cpp
    ${CMAKE_SOURCE_DIR}/tests/engine/display/DisplayTestHost.cpp
  DEPS jorl_font jorl_mkfont_lib jorl_display jorl_platform_headless PkgConfig::Pixman)
add_dependencies(font_bench jorl_game_fonts)
target_compile_definitions(font_bench PRIVATE JORL_GAMEFONTS_DIR="${JORL_GAME_DATA_DIR}/fonts")
