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

# The frames of the whole adventure played by the real program, with the
# end-to-end runs' script and homes: the longest from Start to the first
# scene and at its scene changes; and the resident memory over the run.
find_package(GTest REQUIRED)
add_executable(level_change_frames ${CMAKE_CURRENT_LIST_DIR}/level_change_frames.cpp
  ${CMAKE_SOURCE_DIR}/tests/e2e/GameRuns.cpp ${CMAKE_SOURCE_DIR}/tests/e2e/RunScript.cpp
  ${CMAKE_SOURCE_DIR}/tests/e2e/GameProcess.cpp)
target_link_libraries(level_change_frames PRIVATE GTest::gtest)
target_include_directories(level_change_frames PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/e2e)
target_compile_definitions(level_change_frames PRIVATE
  JORL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  JORL_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}"
  JORL_GAME_PROGRAM="$<TARGET_FILE:jorlgame>")
set_target_properties(level_change_frames PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(level_change_frames jorlgame)
