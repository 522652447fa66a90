# Beside expat on the same file.
find_package(EXPAT REQUIRED)
jorl_bench(jorl_xml_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml_bench.cpp
  DEPS jorl_xml jorl_pak jorl_mkpak_lib EXPAT::EXPAT)
