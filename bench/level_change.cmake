# A scene change while the next scene loads in the background: the time to
# ready and the longest main-thread update. Nothing else loads our scenes,
# so the figures are printed alone.
jorl_bench(level_change_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/level_change_bench.cpp
  DEPS jorl_game_scene jorl_platform_headless)
if(TARGET jorlgame_pictures)
  add_dependencies(level_change_bench jorlgame_pictures)
endif()
target_compile_definitions(level_change_bench PRIVATE JORL_GAME_DIR="${CMAKE_BINARY_DIR}/game")
