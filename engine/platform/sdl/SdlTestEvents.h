#pragma once
// Synthetic SDL events for the SDL backend's own tests: they enter SDL's
// queue as a window system would put them there, so the whole path from SDL
// event to window message runs. Not for the program.
#include "engine/platform/sdl/SdlBackend.h"

namespace Jorl::Platform::SdlTestEvents {

// keyName: an SDL key name such as "A", "Return", "Left Ctrl".
bool PushKey(const SdlBackend& backend, WindowHandle window, const char* keyName, bool down);
bool PushText(const SdlBackend& backend, WindowHandle window, const char* utf8);
bool PushMouseMove(const SdlBackend& backend, WindowHandle window, int x, int y);
// button: 1 left, 2 middle, 3 right.
bool PushMouseButton(const SdlBackend& backend, WindowHandle window, int button, bool down, int x, int y);
bool PushWheel(const SdlBackend& backend, WindowHandle window, int steps);
bool PushCloseRequest(const SdlBackend& backend, WindowHandle window);
bool PushQuit();

} // namespace Jorl::Platform::SdlTestEvents
