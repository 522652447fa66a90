# Scene files: read, linked, updated, hit-tested and drawn.
jorl_fuzzer(scene_file_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_file_fuzzer.cpp
  DEPS jorl_game_scene)
