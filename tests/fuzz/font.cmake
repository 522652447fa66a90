jorl_fuzzer(font_descriptor_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_descriptor_fuzzer.cpp
  DEPS jorl_font jorl_mkfont_lib jorl_image jorl_pak jorl_platform)
