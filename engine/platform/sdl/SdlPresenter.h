#pragma once
// Presentation over SDL: each window gets a renderer and a streaming
// texture in the primary's pixel format; the changed rectangle is uploaded
// and the texture drawn over the whole window. A primary of another size
// than the window (a full-screen display mode on a wider desktop) is scaled
// into the window with black bars, and the renderer's logical size maps the
// mouse back into the primary's coordinates.
//
// SDL draws on the main thread only: a present from another thread (the
// cursor thread) is kept and shown with the next present on the main thread.
//
// A window's renderer is the best SDL offers. Where that is OpenGL over a
// software rasteriser, the window's frames are software in any case: once
// the window shows frames of the engine's own drawing and has no 3-D device,
// SDL's software renderer takes its place (a plain copy into the window
// system's own surface).
#include "engine/platform/video/Presenter.h"

#include <map>
#include <mutex>
#include <thread>
#include <vector>

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Texture;

namespace Jorl::Platform {

class SdlBackend;
class SdlRenderDevice;

class SdlPresenter final : public Presenter {
public:
    // What draws a window's renderer: 3-D hardware, OpenGL over a software
    // rasteriser, or SDL's own software renderer.
    enum class RendererKind { Hardware, SoftwareRasteriser, SdlSoftware };
    // Asked right after the renderer is made, while an OpenGL renderer's
    // context is the current one.
    static RendererKind KindOf(SDL_Renderer* renderer);
    // SDL's software renderer for the window (its first renderer where SDL
    // has no software one), drawing into the window system's own surface.
    static SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window);

    explicit SdlPresenter(SdlBackend& backend);
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    // Where OpenGL rasterises in software and the window has no 3-D
    // device, the window's renderer becomes SDL's software renderer first.
    bool Present(WindowHandle window, const Surface& primary, std::span<const WinRect> areas) override;
    // A device of the window's renderer (not the software device, which
    // draws into memory of its own) has its target texture drawn straight
    // into the window.
    bool PresentRenderTarget(WindowHandle window, const Surface& primary, RenderDevice& device, const WinRect& source,
                             const WinRect& dest) override;
    void ReleaseWindow(WindowHandle window) override;
    // Through the renderer's own vertical-blank wait, where it has one.
    bool SetPresentVSync(WindowHandle window, bool on) override;

    // The window changed size: its next present draws the whole picture.
    void WindowResized(WindowHandle window);

    // The window's renderer, made on first use; null when SDL has none.
    // The 3-D device draws through it.
    SDL_Renderer* GetRenderer(WindowHandle window);

    // A 3-D device over the window's renderer, drawing into a frame of its
    // own that the display copies out at the end of each scene.
    bool Supports3D() const override { return true; }
    Result CreateRenderDevice(WindowHandle window, int width, int height,
                              std::unique_ptr<RenderDevice>& out) override;
    // The window's renderer, described as its 3-D devices name themselves
    // ("sdl " and SDL's name for it); the driver file is SDL's library.
    // SDL's software renderer, and OpenGL over a software rasteriser, are
    // adapters that draw in software.
    bool GetAdapterIdentifier(WindowHandle window, AdapterIdentifier& out) override;

private:
    struct Target {
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        uint32_t format = 0;
        int logicalWidth = 0; // the logical size last set
        int logicalHeight = 0;
        int vsync = 0;           // what the renderer was last set to: 1 waits
        bool vsyncRefused = false; // the renderer cannot wait
        RendererKind kind = RendererKind::Hardware;
        bool windowStale = true; // the window does not show the texture as it stands
    };

    void Destroy(Target& target);
    // Puts SDL's software renderer in the place of the window's renderer.
    void UseSoftwareRenderer(WindowHandle window, Target& target);
    // Makes the window the renderer's target again, with the primary's size
    // as its logical size (the mouse maps back into the primary's pixels).
    void SetWindowTarget(Target& target, int width, int height);

    SdlBackend& mBackend;
    std::thread::id mMainThread = std::this_thread::get_id();
    // Lets the window's 3-D devices go before its renderer does.
    void LoseRenderDevices(WindowHandle window);

    std::map<WindowHandle, Target> mTargets;
    std::map<WindowHandle, std::vector<SdlRenderDevice*>> mDevices;
    std::mutex mPendingMutex;
    std::map<WindowHandle, WinRect> mPending;
};

} // namespace Jorl::Platform
