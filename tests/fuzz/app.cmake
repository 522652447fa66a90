# The application base's reader of outside data: the command line.
jorl_fuzzer(command_line_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_fuzzer.cpp
  DEPS jorl_app jorl_platform_headless)
