# The drawing context with outside values: text from data files through the
# colour codes and the word wrap, and image rectangles through the clipping.
jorl_fuzzer(graphics_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphics_fuzzer.cpp
  DEPS jorl_image jorl_font)
