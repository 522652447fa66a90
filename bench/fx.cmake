# The hint's smoke and the multi-click penalty over the first sample scene;
# pixman composites the same pictures, tints and veil.
jorl_bench(fx_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fx_bench.cpp
  DEPS jorl_game_scene jorl_raster jorl_platform_headless PkgConfig::Pixman)
add_dependencies(fx_bench jorlgame_pictures)
target_compile_definitions(fx_bench PRIVATE JORL_GAME_DIR="${CMAKE_BINARY_DIR}/game")
