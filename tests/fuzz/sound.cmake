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
