# One main-menu frame in 32-bit software on the sample game's generated
# pictures, beside pixman composing the same pictures.
jorl_bench(menu_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/menu_bench.cpp
  DEPS jorl_game jorl_game_ui jorl_raster jorl_platform_headless PkgConfig::Pixman)
add_dependencies(menu_bench jorlgame_pictures)
target_compile_definitions(menu_bench PRIVATE JORL_GAME_DATA="${JORL_GAME_DATA_DIR}")
