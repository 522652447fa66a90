jorl_fuzzer(pak_reader_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pak_reader_fuzzer.cpp
  DEPS jorl_pak)
