# The 3-D capability test's reader of outside data: the video-card lists.
jorl_fuzzer(card_list_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/card_list_fuzzer.cpp
  DEPS jorl_display jorl_platform)
# The resource lists read from XML.
jorl_fuzzer(resource_list_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/resource_list_fuzzer.cpp
  DEPS jorl_app jorl_platform_headless)
