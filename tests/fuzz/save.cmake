# Players' save files: the start-up check, the profile manager's load and
# the game's parts reading every element, then saved again.
jorl_fuzzer(save_file_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/save_file_fuzzer.cpp
  DEPS jorl_game)
