# The item file: read, its items flown, drawn and hovered; the same bytes as
# the save's inventory element.
jorl_fuzzer(inventory_file_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/inventory_file_fuzzer.cpp
  DEPS jorl_game_ui)
