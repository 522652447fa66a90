# A scene's update and draw, and the hover's hit test over all its objects;
# pixman does the same compositing and point transforms as the peer.
jorl_bench(scene_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_bench.cpp
  DEPS jorl_game_scene jorl_raster PkgConfig::Pixman)
