# One frame of the opening film at a busy clock; pixman composites the same
# layers through the same transforms and tints.
jorl_bench(intro_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/intro_bench.cpp
  DEPS jorl_game_ui jorl_raster jorl_platform_headless PkgConfig::Pixman)
add_dependencies(intro_bench jorlgame_pictures jorl_game_fonts)
target_compile_definitions(intro_bench PRIVATE JORL_GAME_DIR="${CMAKE_BINARY_DIR}/game")
