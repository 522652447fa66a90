#pragma once
// Reads back what a window's renderer shows, for the presenter's own tests
// and the display's smoke test. Not for the program.
#include "engine/platform/sdl/SdlBackend.h"

#include <cstdint>
#include <vector>

namespace Jorl::Platform::SdlTestPixels {

// The window's picture as 0x00RRGGBB words, row by row; false when the
// window has no renderer or it cannot be read.
bool ReadWindow(SdlBackend& backend, WindowHandle window, std::vector<uint32_t>& pixels, int& width, int& height);
// The name of the window's renderer ("software", "opengl", ...); empty for none.
const char* RendererName(SdlBackend& backend, WindowHandle window);

} // namespace Jorl::Platform::SdlTestPixels
