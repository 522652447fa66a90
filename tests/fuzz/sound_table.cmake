jorl_fuzzer(sound_table_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_table_fuzzer.cpp
  DEPS jorl_game_audio)
