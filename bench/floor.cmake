# The bare SDL program that bench/game-figures prints beside the game's own
# figures: the same window, the same frame at the same rate, and, asked,
# the same sound output playing the same music.
find_package(SDL2 REQUIRED)
add_executable(sdl_floor ${CMAKE_CURRENT_LIST_DIR}/sdl_floor.cpp)
target_include_directories(sdl_floor PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(sdl_floor PRIVATE jorl_image jorl_platform_sdl SDL2::SDL2 PkgConfig::VorbisFile)
set_target_properties(sdl_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# The X server's pointer moved from outside, for the time from input to
# the first update that sees it; only where the test extension is there.
find_package(X11)
if(X11_FOUND AND X11_XTest_FOUND)
  add_executable(x_pointer ${CMAKE_CURRENT_LIST_DIR}/x_pointer.cpp)
  target_link_libraries(x_pointer PRIVATE X11::X11 X11::Xtst)
  set_target_properties(x_pointer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
