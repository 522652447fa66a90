# The atmosphere effects drawn over a scene frame in 32-bit software (a
# ghost's thousand additive turned stars, rain's 500 stretched drops) beside
# pixman composing the same sprites, and a ghost's construction from a
# sparse mask.
find_package(PkgConfig REQUIRED)
pkg_check_modules(Pixman REQUIRED IMPORTED_TARGET pixman-1)
jorl_bench(atmosphere_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/atmosphere_bench.cpp
  DEPS jorl_game_fx jorl_raster jorl_platform_headless PkgConfig::Pixman)
