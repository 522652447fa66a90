# The mini-games' saved lines: any text restored into every puzzle.
jorl_fuzzer(minigame_line_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/minigame_line_fuzzer.cpp
  DEPS jorl_game_minigames)
