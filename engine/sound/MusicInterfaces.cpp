/*
 * Constructors for both backends; each takes the window handle and does nothing with it.
 */
#include "engine/sound/BassMusicInterface.h"
#include "engine/sound/FModMusicInterface.h"

namespace Jorl {

BassMusicInterface::BassMusicInterface(Platform::WindowHandle) {}

FModMusicInterface::FModMusicInterface(Platform::WindowHandle) {}

} // namespace Jorl
