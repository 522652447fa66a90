jorl_fuzzer(xml_parser_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml_parser_fuzzer.cpp
  DEPS jorl_xml jorl_pak)
