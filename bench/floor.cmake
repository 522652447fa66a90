# The bare SDL program that bench/game-figures prints beside the game's own
# figures: the same window, the same frame at the same rate, nothing else.
find_package(SDL2 REQUIRED)
add_executable(sdl_floor ${CMAKE_CURRENT_LIST_DIR}/sdl_floor.cpp)
target_include_directories(sdl_floor PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(sdl_floor PRIVATE jorl_image SDL2::SDL2)
set_target_properties(sdl_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
