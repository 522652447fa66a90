# A long list of players: the players menu's frame beside pixman drawing the
# same calls, and the player list read beside expat.
find_package(EXPAT REQUIRED)
jorl_bench(players_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/players_bench.cpp
  DEPS jorl_game jorl_game_ui jorl_raster jorl_platform_headless PkgConfig::Pixman EXPAT::EXPAT)
add_dependencies(players_bench jorlgame_pictures jorl_game_fonts)
target_compile_definitions(players_bench PRIVATE JORL_GAME_DIR="${CMAKE_BINARY_DIR}/game")
