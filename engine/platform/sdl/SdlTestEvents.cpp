/*
 * Each function builds one zeroed SDL event, fills only the fields its kind needs and addresses it
 * to the window's SDL id. It then queues the event with SDL_PushEvent, so it is handled by the
 * same polling code as real input. All of them return false when SDL does not queue the event.
 */
#include "engine/platform/sdl/SdlTestEvents.h"

#include <SDL.h>

#include <cstring>

namespace Jorl::Platform::SdlTestEvents {
namespace {

// SDL_PushEvent returns 1 when queued, 0 when an event filter dropped it and a negative value on
// error, so only 1 counts as success.
bool Push(SDL_Event& e) { return SDL_PushEvent(&e) == 1; }

} // namespace

bool PushKey(const SdlBackend& backend, WindowHandle window, const char* keyName, bool down)
{
    // An unknown name pushes nothing and returns false.
    SDL_Scancode sc = SDL_GetScancodeFromName(keyName);
    if (sc == SDL_SCANCODE_UNKNOWN)
        return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = backend.GetSdlWindowId(window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    // The key code is derived from the scancode through SDL's current keyboard layout, as a real
    // key event would carry.
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    return Push(e);
}

bool PushText(const SdlBackend& backend, WindowHandle window, const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = backend.GetSdlWindowId(window);
    // Copying at most size minus one bytes into the zeroed event keeps the text terminated; longer
    // text is cut short.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return Push(e);
}

bool PushMouseMove(const SdlBackend& backend, WindowHandle window, int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = backend.GetSdlWindowId(window);
    e.motion.x = x;
    e.motion.y = y;
    return Push(e);
}

bool PushMouseButton(const SdlBackend& backend, WindowHandle window, int button, bool down, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = backend.GetSdlWindowId(window);
    e.button.button = Uint8(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // A single click; tests of double clicks would need a count above 1.
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return Push(e);
}

bool PushWheel(const SdlBackend& backend, WindowHandle window, int steps)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = backend.GetSdlWindowId(window);
    // In SDL a positive y scrolls away from the user; with the normal direction the sign is taken
    // as it stands.
    e.wheel.y = steps;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return Push(e);
}

bool PushCloseRequest(const SdlBackend& backend, WindowHandle window)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = backend.GetSdlWindowId(window);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    return Push(e);
}

bool PushQuit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    return Push(e);
}

} // namespace Jorl::Platform::SdlTestEvents
