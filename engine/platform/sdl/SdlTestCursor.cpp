/*
 * Thin wrappers over SDL's cursor query and error state, used by the SDL backend's tests.
 */
#include "engine/platform/sdl/SdlTestCursor.h"

#include <SDL.h>

namespace Jorl::Platform::SdlTestCursor {

bool Shown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

std::string TakeError()
{
    std::string error = SDL_GetError();
    SDL_ClearError();
    return error;
}

} // namespace Jorl::Platform::SdlTestCursor
