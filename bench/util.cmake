jorl_bench(util_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/util_bench.cpp DEPS jorl_util)
