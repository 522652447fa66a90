# The player list: the start-up check and the profile manager read it by
# one rule.
jorl_fuzzer(player_list_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_list_fuzzer.cpp
  DEPS jorl_game_profile)
