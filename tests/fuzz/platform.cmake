# The platform layer's reader of outside data: the settings file.
jorl_fuzzer(settings_file_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_file_fuzzer.cpp
  DEPS jorl_platform)
