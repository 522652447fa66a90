# The triangle rasteriser with any vertices, including huge and non-finite
# ones, into a destination with a guard band around it.
jorl_fuzzer(raster_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/raster_fuzzer.cpp
  DEPS jorl_raster)
