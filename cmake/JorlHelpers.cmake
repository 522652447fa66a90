# Helpers shared by every folder's CMakeLists.txt.

# jorl_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library whose headers are included as "engine/<folder>/X.h" or
# "game/<folder>/X.h" from the top of the tree.
function(jorl_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(JORL_LIBRARY_PCH)
    target_precompile_headers(${name} REUSE_FROM jorl_library_pch)
  endif()
endfunction()

# jorl_pch_holder(<name> <header>...)
# A target that only precompiles the headers, with its folder's options
# and no definitions of its own, for other targets to take with REUSE_FROM:
# one compile of the headers however many targets read them. A definition
# of the taker's own is allowed as long as the headers never read it.
function(jorl_pch_holder name)
  set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "// Precompiled headers only.\n")
  add_library(${name} OBJECT ${anchor})
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

# jorl_test(<name> SOURCES ... DEPS ...)
# A GoogleTest program registered with CTest, with SDL forced onto its dummy
# drivers so nothing needs a display or a sound card. Fixtures are found
# through JORL_TEST_SOURCE_DIR (the test's own source folder) and
# JORL_SOURCE_DIR (the top of the tree), so the program runs from any folder.
# The environment is given through a launcher: a list given as the tests'
# ENVIRONMENT property keeps only its first entry once discovery writes it.
function(jorl_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT JORL_TESTS)
    return()
  endif()
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    JORL_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    JORL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  jorl_test_pch(${name})
  set(env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy JORL_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp)
  if(JORL_TEST_PER_PROGRAM AND NOT JORL_TEST_OWN_PROCESS)
    # One process per program: a sanitizer's start and exit cost more than
    # most test cases, so a whole run goes several times faster this way.
    add_test(NAME ${name} COMMAND ${name} --gtest_also_run_disabled_tests
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 900)
    return()
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;${env}")
  # The limits are for a hung run only: a busy two-core machine stretches
  # the longest case (every puzzle's saved line, over a minute there) and
  # even the listing of a sanitized program's cases several times over.
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 900)
endfunction()

# jorl_test_pch(<target>)
# The test framework's headers, half of a test file's compile, precompiled
# once for every test program (tests/CMakeLists.txt holds them).
function(jorl_test_pch name)
  if(JORL_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM jorl_test_pch)
  endif()
endfunction()

# jorl_fuzzer(<name> SOURCES ... DEPS ...)
# A libFuzzer target; built only with -DJORL_FUZZ=ON under clang. Without
# it, beside the tests, its sources are an object library built only on
# request: they stay in the compile commands, which scripts/gcc-check reads.
# A test that runs a fuzzer asks for JORL_FUZZ, not only for its target.
function(jorl_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT JORL_FUZZ)
    if(JORL_TESTS)
      add_library(${name} OBJECT EXCLUDE_FROM_ALL ${ARG_SOURCES})
      target_link_libraries(${name} PRIVATE ${ARG_DEPS})
      target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    endif()
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  add_dependencies(jorl_fuzzers ${name})
endfunction()

# jorl_bench(<name> SOURCES ... DEPS ...)
# A Google Benchmark program on the side-by-side harness (bench/Harness.h).
# With the tests, its quick check (each figure small, drawn once a side, the
# two pictures compared) is a test of its own.
function(jorl_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} jorl_bench_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  if(JORL_TESTS)
    add_test(NAME bench.${name}.pictures COMMAND ${name} --quick)
  endif()
endfunction()
