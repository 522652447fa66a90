/*
 * Reads a window's rendered picture back through its presenter renderer and reports the renderer's
 * name. Both look the renderer up first and give an empty result when the window has none or SDL
 * fails.
 */
#include "engine/platform/sdl/SdlTestPixels.h"

#include "engine/platform/sdl/SdlPresenter.h"

#include <SDL.h>

namespace Jorl::Platform::SdlTestPixels {

bool ReadWindow(SdlBackend& backend, WindowHandle window, std::vector<uint32_t>& pixels, int& width, int& height)
{
    SDL_Renderer* renderer = backend.GetSdlPresenter().GetRenderer(window);
    if (!renderer || SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0)
        return false;
    // The buffer is sized to the output before reading; a pitch of width * 4 packs the rows
    // without padding.
    pixels.assign(size_t(width) * size_t(height), 0);
    // The whole viewport; while the picture fills the window that is the
    // whole output.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0)
        return false;
    // The alpha byte is cleared, so the results compare as 0x00RRGGBB whatever alpha the renderer
    // returns.
    for (uint32_t& p : pixels)
        p &= 0x00FFFFFF;
    return true;
}

const char* RendererName(SdlBackend& backend, WindowHandle window)
{
    SDL_Renderer* renderer = backend.GetSdlPresenter().GetRenderer(window);
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0)
        return "";
    return info.name;
}

} // namespace Jorl::Platform::SdlTestPixels
