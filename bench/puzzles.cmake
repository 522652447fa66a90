# The puzzles' frames at their busiest on the sample game's data, each
# beside pixman composing the same pictures. The puzzles are driven on the
# puzzle tests' bench, a test fixture: the benchmark links the test library.
find_package(GTest REQUIRED)
jorl_bench(puzzles_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/puzzles_bench.cpp
  DEPS jorl_game_scene jorl_game_minigames jorl_raster jorl_platform_headless PkgConfig::Pixman GTest::gtest)
add_dependencies(puzzles_bench jorlgame_pictures jorl_game_fonts jorl_game_audio_data)
target_compile_definitions(puzzles_bench PRIVATE JORL_GAME_DATA="${JORL_GAME_DATA_DIR}")
