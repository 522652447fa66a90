# Fuzzers for the sound file readers, one per format.
foreach(format wav au ogg)
  string(TOUPPER ${format} upper)
  jorl_fuzzer(sound_${format}_fuzzer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_fuzzer.cpp
    DEPS jorl_sound jorl_platform)
  if(TARGET sound_${format}_fuzzer)
    target_compile_definitions(sound_${format}_fuzzer PRIVATE SOUND_FUZZ_${upper})
  endif()
endforeach()

# The Ogg reader's seeds, real files from the tools' encoder (tones, chained
# streams, cut ones) and the inputs the fuzzer found, replayed once as a
# test under the fuzzers' leak suppressions, as scripts/test runs the fuzzer.
if(JORL_FUZZ AND TARGET sound_ogg_fuzzer)
  file(GLOB ogg_seeds ${CMAKE_CURRENT_LIST_DIR}/corpus/sound_ogg_fuzzer/*)
  add_test(NAME sound_ogg_fuzzer_seeds COMMAND sound_ogg_fuzzer ${ogg_seeds})
  set_tests_properties(sound_ogg_fuzzer_seeds PROPERTIES
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp" TIMEOUT 120)
endif()
