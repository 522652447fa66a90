jorl_fuzzer(pak_reader_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pak_reader_fuzzer.cpp
  DEPS jorl_pak)
# The fuzzer is steered by coverage of the code under test, not only of
# its own source.
if(JORL_FUZZ)
  foreach(lib jorl_pak jorl_util jorl_platform)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
endif()
