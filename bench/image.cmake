# Decoding speed of full-screen pictures in each library-backed format.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
jorl_bench(image_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/image_bench.cpp
    ${CMAKE_SOURCE_DIR}/tests/engine/image/ImageFixtures.cpp
  DEPS jorl_image jorl_platform PNG::PNG JPEG::JPEG PkgConfig::OpenJPEG)
target_include_directories(image_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/engine/image)
