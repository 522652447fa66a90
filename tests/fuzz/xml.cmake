jorl_fuzzer(xml_parser_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml_parser_fuzzer.cpp
  DEPS jorl_xml jorl_pak)
# The fuzzer is steered by coverage of the code under test, not only of
# its own source.
if(JORL_FUZZ)
  foreach(lib jorl_xml jorl_pak jorl_util jorl_platform)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
endif()
