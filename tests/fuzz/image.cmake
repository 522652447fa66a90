# Fuzzers for the picture readers, one per format, each through
# LoadImageFile with the matching extension.
foreach(format tga gif png jpeg j2k)
  jorl_fuzzer(image_${format}_fuzzer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_fuzzer.cpp
    DEPS jorl_image jorl_platform)
  if(TARGET image_${format}_fuzzer)
    target_compile_definitions(image_${format}_fuzzer PRIVATE IMAGE_FUZZ_FORMAT_${format})
  endif()
endforeach()
