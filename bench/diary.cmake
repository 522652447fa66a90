# One frame of a diary page turn over the sample data; pixman composites the
# same book, pages and text pictures with the same tints.
jorl_bench(diary_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/diary_bench.cpp
  DEPS jorl_game_ui jorl_game_scene jorl_raster jorl_platform_headless PkgConfig::Pixman)
add_dependencies(diary_bench jorlgame_pictures jorl_game_fonts)
target_compile_definitions(diary_bench PRIVATE JORL_GAME_DIR="${CMAKE_BINARY_DIR}/game")
