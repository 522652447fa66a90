/*
 * Maps each window handle to an SDL renderer and streaming texture in mTargets, created on first
 * use by GetRenderer, and shows the engine's primary surface through them. Present uploads only
 * the changed rectangles, then either copies them in place or clears the window and draws the
 * whole texture. A present from a thread other than the one that built the presenter is merged
 * into mPending under mPendingMutex and shown with the next main-thread present. 3-D devices from
 * CreateRenderDevice are listed per window in mDevices, remove themselves through an on-delete
 * callback, and lose the renderer before ReleaseWindow or the destructor destroys it.
 */
#include "engine/platform/sdl/SdlPresenter.h"

#include "engine/platform/video/Adapter.h"
#include "engine/platform/video/Surface.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/platform/sdl/SdlRenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>

namespace Jorl::Platform {

// A failed info query or a non-OpenGL renderer counts as Hardware; only an OpenGL renderer with a
// current context is probed, by passing OpenGL's own renderer string to IsSoftwareRasteriser.
SdlPresenter::RendererKind SdlPresenter::KindOf(SDL_Renderer* renderer)
{
    using Kind = RendererKind;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0)
        return Kind::Hardware;
    if (info.flags & SDL_RENDERER_SOFTWARE)
        return Kind::SdlSoftware;
    // The prefix test accepts any renderer name beginning with "opengl"; without a current context
    // glGetString could not be asked at all.
    if (!info.name || std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext())
        return Kind::Hardware;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    // glGetString is looked up through SDL rather than linked; if SDL cannot find it, the renderer
    // counts as Hardware.
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name && IsSoftwareRasteriser(reinterpret_cast<const char*>(name)) ? Kind::SoftwareRasteriser
                                                                               : Kind::Hardware;
}

SDL_Renderer* SdlPresenter::CreateSoftwareRenderer(SDL_Window* window)
{
    // The software renderer draws into the window's own surface; left to
    // itself SDL would show that surface through an OpenGL texture again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    // If SDL refuses a software renderer, its first renderer takes the place, so the caller gets
    // one wherever SDL has any.
    return renderer ? renderer : SDL_CreateRenderer(window, -1, 0);
}

SdlPresenter::SdlPresenter(SdlBackend& backend) : mBackend(backend) {}

SdlPresenter::~SdlPresenter()
{
    // LoseRenderDevices erases the entry it is given, so this loop ends, and every device has lost
    // its renderer before Destroy frees any renderer below.
    while (!mDevices.empty())
        LoseRenderDevices(mDevices.begin()->first);
    for (auto& [window, target] : mTargets)
        Destroy(target);
}

void SdlPresenter::LoseRenderDevices(WindowHandle window)
{
    auto it = mDevices.find(window);
    if (it == mDevices.end())
        return;
    // The list is moved out and its entry erased, and each device's callback cleared, before any
    // device is touched, so a device deleted later no longer reaches into this presenter.
    std::vector<SdlRenderDevice*> devices;
    devices.swap(it->second);
    mDevices.erase(it);
    for (SdlRenderDevice* device : devices) {
        device->SetOnDelete(nullptr);
        device->LoseRenderer();
    }
}

Result SdlPresenter::CreateRenderDevice(WindowHandle window, int width, int height,
                                        std::unique_ptr<RenderDevice>& out)
{
    // Emptied first so that every failure returns with out null.
    out.reset();
    SDL_Renderer* renderer = GetRenderer(window);
    if (!renderer)
        return DDERR_NODIRECTDRAWHW;
    std::string error;
    std::unique_ptr<SdlRenderDevice> device = SdlRenderDevice::Create(renderer, width, height, error);
    if (!device)
        return D3DERR_INITFAILED;
    SdlRenderDevice* raw = device.get();
    mDevices[window].push_back(raw);
    // The callback captures this, so the presenter must outlive each device until
    // LoseRenderDevices clears the callback; it removes just this device and drops the window's
    // list once it is empty.
    raw->SetOnDelete([this, window, raw] {
        auto it = mDevices.find(window);
        if (it == mDevices.end())
            return;
        std::erase(it->second, raw);
        if (it->second.empty())
            mDevices.erase(it);
    });
    out = std::move(device);
    return D3D_OK;
}

bool SdlPresenter::GetAdapterIdentifier(WindowHandle window, AdapterIdentifier& out)
{
    SDL_Renderer* renderer = GetRenderer(window);
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0)
        return false;
    out = AdapterIdentifier();
    out.description = std::string("sdl ") + (info.name ? info.name : "?");
    // The Target exists here because GetRenderer has just found or made it.
    out.software = mTargets[window].kind != RendererKind::Hardware;
    Dl_info library{};
    // dladdr on an SDL function yields the path of the library SDL was loaded from; if it fails,
    // driver stays empty.
    if (dladdr(reinterpret_cast<void*>(&SDL_CreateRenderer), &library) != 0 && library.dli_fname)
        out.driver = library.dli_fname;
    AdapterGuidFromText(out.description, out.guid);
    return true;
}

void SdlPresenter::Destroy(Target& target)
{
    if (target.texture)
        SDL_DestroyTexture(target.texture);
    if (target.renderer)
        SDL_DestroyRenderer(target.renderer);
    // Resetting to Target{} also resets kind, vsync, vsyncRefused and the logical size and marks
    // the window stale, so a renderer made later starts from nothing.
    target = Target{};
}

void SdlPresenter::ReleaseWindow(WindowHandle window)
{
    // Devices go first so they stop drawing through the renderer before Destroy frees it; areas
    // still pending from the cursor thread are dropped last.
    LoseRenderDevices(window);
    auto it = mTargets.find(window);
    if (it != mTargets.end()) {
        Destroy(it->second);
        mTargets.erase(it);
    }
    std::lock_guard lock(mPendingMutex);
    mPending.erase(window);
}

// Returns the cached renderer, or makes the best one SDL offers, falling back to the software
// renderer. A failure leaves an empty Target in mTargets, and the next call tries again.
SDL_Renderer* SdlPresenter::GetRenderer(WindowHandle window)
{
    auto it = mTargets.find(window);
    if (it != mTargets.end() && it->second.renderer)
        return it->second.renderer;
    SDL_Window* sdlWindow = mBackend.GetSdlWindow(window);
    if (!sdlWindow)
        return nullptr;
    Target& target = mTargets[window];
    target.renderer = SDL_CreateRenderer(sdlWindow, -1, 0);
    if (!target.renderer)
        target.renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (target.renderer)
        target.kind = KindOf(target.renderer);
    return target.renderer;
}

void SdlPresenter::UseSoftwareRenderer(WindowHandle window, Target& target)
{
    // Without an SDL window the target is left as it is; otherwise its texture goes with the old
    // renderer, so Present must make a new one.
    SDL_Window* sdlWindow = mBackend.GetSdlWindow(window);
    if (!sdlWindow)
        return;
    Destroy(target);
    target.renderer = CreateSoftwareRenderer(sdlWindow);
    if (target.renderer)
        target.kind = KindOf(target.renderer);
}

bool SdlPresenter::Present(WindowHandle window, const Surface& primary, std::span<const WinRect> areas)
{
    std::vector<WinRect> changed(areas.begin(), areas.end());
    {
        std::lock_guard lock(mPendingMutex);
        // Off the main thread each area is folded into the window's one pending rectangle with
        // Union, and true is returned without drawing.
        if (std::this_thread::get_id() != mMainThread) {
            for (const WinRect& area : areas)
                mPending[window] = Union(mPending[window], area);
            return true;
        }
        auto pending = mPending.find(window);
        if (pending != mPending.end()) {
            // The pending rectangle joins this call's areas, so what the cursor thread changed is
            // uploaded now.
            changed.push_back(pending->second);
            mPending.erase(pending);
        }
    }
    if (!GetRenderer(window))
        return false;
    Target& target = mTargets[window];
    // A frame the engine drew itself needs no 3-D: where OpenGL rasterises
    // in software, uploading it and drawing it as a texture costs several
    // times the plain copy of SDL's software renderer.
    if (target.kind == RendererKind::SoftwareRasteriser && mDevices.find(window) == mDevices.end()) {
        UseSoftwareRenderer(window, target);
        if (!target.renderer)
            return false;
    }
    SDL_Renderer* renderer = target.renderer;
    const PixelFormat& f = primary.GetPixelFormat();
    const uint32_t format = SDL_MasksToPixelFormatEnum(int(f.bitsPerPixel), f.redMask, f.greenMask, f.blueMask,
                                                       f.alphaMask);
    // A primary whose masks SDL cannot name as a pixel format fails the present.
    if (format == SDL_PIXELFORMAT_UNKNOWN)
        return false;
    // A new texture is needed on the first present and whenever the primary's size or format
    // changes; since the fresh texture holds nothing, the whole primary is uploaded.
    if (!target.texture || target.width != primary.GetWidth() || target.height != primary.GetHeight() ||
        target.format != format) {
        if (target.texture)
            SDL_DestroyTexture(target.texture);
        target.texture =
            SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, primary.GetWidth(), primary.GetHeight());
        if (!target.texture)
            return false;
        target.width = primary.GetWidth();
        target.height = primary.GetHeight();
        target.format = format;
        changed.assign(1, primary.Bounds());
    }
    // Only the parts that changed are uploaded.
    std::vector<SDL_Rect> parts;
    for (const WinRect& area : changed) {
        // Each area is clamped to the texture: (-5, 0, 700, 10) on a 640-wide texture becomes (0,
        // 0, 640, 10); areas left empty are skipped.
        const WinRect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, target.width),
                        std::min(area.bottom, target.height)};
        if (r.Width() <= 0 || r.Height() <= 0)
            continue;
        parts.push_back({r.left, r.top, r.Width(), r.Height()});
        // first is the area's top-left pixel in the primary; with the primary's pitch SDL reads
        // each row of the area from there.
        const uint8_t* first = primary.PixelData() + size_t(r.top) * size_t(primary.GetPitch()) +
                               size_t(r.left) * size_t(f.BytesPerPixel());
        SDL_UpdateTexture(target.texture, &parts.back(), first, primary.GetPitch());
    }
    SetWindowTarget(target, primary.GetWidth(), primary.GetHeight());
    // SDL's software renderer draws into the window's own surface, which
    // keeps its picture between presents: unscaled, only what changed is
    // copied again. Other renderers start each frame afresh.
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    // A resize, a failed draw or a device frame shown by PresentRenderTarget marks the window
    // stale, which forces the clear-and-draw-whole path.
    const bool inPlace = target.kind == RendererKind::SdlSoftware && !target.windowStale &&
                         outputWidth == target.width && outputHeight == target.height;
    bool drawn = true;
    if (inPlace) {
        for (const SDL_Rect& rect : parts)
            drawn = SDL_RenderCopy(renderer, target.texture, &rect, &rect) == 0 && drawn;
    } else {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        drawn = SDL_RenderCopy(renderer, target.texture, nullptr, nullptr) == 0;
    }
    // After any failed draw the next present redraws the whole window.
    target.windowStale = !drawn;
    SDL_RenderPresent(renderer);
    return drawn;
}

void SdlPresenter::WindowResized(WindowHandle window)
{
    auto it = mTargets.find(window);
    if (it != mTargets.end())
        it->second.windowStale = true;
}

bool SdlPresenter::SetPresentVSync(WindowHandle window, bool on)
{
    // Only the main thread changes renderer state; other threads get false.
    if (std::this_thread::get_id() != mMainThread)
        return false;
    auto it = mTargets.find(window);
    if (it == mTargets.end() || !it->second.renderer)
        return false;
    Target& target = it->second;
    const int wanted = on ? 1 : 0;
    // Asking for the setting already held returns true without calling SDL; a renderer that once
    // refused vsync is not asked again, while turning vsync off is still tried.
    if (target.vsync == wanted)
        return true;
    if (on && target.vsyncRefused)
        return false;
    if (SDL_RenderSetVSync(target.renderer, wanted) != 0) {
        if (on)
            target.vsyncRefused = true;
        return false;
    }
    target.vsync = wanted;
    return true;
}

void SdlPresenter::SetWindowTarget(Target& target, int width, int height)
{
    // A 3-D device of the window may have left its frame as the target.
    if (SDL_GetRenderTarget(target.renderer))
        SDL_SetRenderTarget(target.renderer, nullptr);
    // SDL is told the logical size only when it changes.
    if (target.logicalWidth != width || target.logicalHeight != height) {
        SDL_RenderSetLogicalSize(target.renderer, width, height);
        target.logicalWidth = width;
        target.logicalHeight = height;
    }
}

bool SdlPresenter::PresentRenderTarget(WindowHandle window, const Surface& primary, RenderDevice& device,
                                       const WinRect& source, const WinRect& dest)
{
    // SDL draws on the main thread only; the cursor thread never shows a
    // device's frame.
    if (std::this_thread::get_id() != mMainThread)
        return false;
    // The device must be an SdlRenderDevice drawing through this window's renderer and holding a
    // target texture; any other device, such as the software one with a renderer of its own,
    // fails.
    auto* sdl = dynamic_cast<SdlRenderDevice*>(&device);
    auto it = mTargets.find(window);
    if (!sdl || it == mTargets.end() || !it->second.renderer || sdl->GetRenderer() != it->second.renderer ||
        !sdl->GetTargetTexture())
        return false;
    Target& target = it->second;
    {
        // What the cursor thread asked to show lies under this frame.
        std::lock_guard lock(mPendingMutex);
        mPending.erase(window);
    }
    // Put back after the device's scene so the copy lands in the window, not in the device's
    // frame.
    SetWindowTarget(target, primary.GetWidth(), primary.GetHeight());
    SDL_SetRenderDrawColor(target.renderer, 0, 0, 0, 255);
    SDL_RenderClear(target.renderer);
    // source selects part of the device's frame and dest places it in the primary's logical
    // coordinates; differing sizes stretch the copy.
    const SDL_Rect from{source.left, source.top, source.Width(), source.Height()};
    const SDL_Rect to{dest.left, dest.top, dest.Width(), dest.Height()};
    const bool drawn = SDL_RenderCopy(target.renderer, sdl->GetTargetTexture(), &from, &to) == 0;
    // The primary's texture no longer shows in the window.
    target.windowStale = true;
    SDL_RenderPresent(target.renderer);
    return drawn;
}

} // namespace Jorl::Platform
