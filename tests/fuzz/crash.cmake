# The crash area's readers of outside data: HTTP responses and map files.
jorl_fuzzer(http_response_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/http_response_fuzzer.cpp DEPS jorl_crash)
jorl_fuzzer(crash_map_file_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/crash_map_file_fuzzer.cpp DEPS jorl_crash)
