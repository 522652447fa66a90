# The strategy guide's file: read, paged through, drawn and restored from a save.
jorl_fuzzer(guide_file_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/guide_file_fuzzer.cpp
  DEPS jorl_game_ui)
