# Demo files and the record stream a playback reads, and the source text
# the re-read of marked constants scans.
jorl_fuzzer(demo_file_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/demo_file_fuzzer.cpp
  DEPS jorl_app jorl_platform_headless)
jorl_fuzzer(demo_modval_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/demo_modval_fuzzer.cpp
  DEPS jorl_app jorl_platform_headless)
