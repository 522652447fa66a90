#pragma once
// The 3-D device over SDL's renderer: SDL_RenderGeometry with triangle lists
// (strips and fans are unrolled), lines drawn as the pixels they cross. The
// render target is either a target texture of a renderer handed in (a GPU
// renderer of a window, for instance) or a memory surface of the device's
// own drawn by SDL's software renderer.
//
// Vertices arrive with pixel centres on whole coordinates; SDL puts them on
// half coordinates, so every vertex is moved by half a pixel on the way.
// All textures are kept by SDL as 8-8-8-8 streaming textures, whose buffer
// is the one place their texels are kept: 8-8-8-8 texels are written
// straight into it, other formats are converted into it from a copy made
// for the write and let go after it. SDL's software renderer gets its
// textured rectangles as copies (see DrawPrimitive).
#include "engine/platform/video/RenderDevice.h"

#include <functional>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace Jorl::Platform {

class SdlRenderDevice final : public RenderDevice {
public:
    // Draws with the renderer (not owned; it must outlive the device and
    // support target textures) into a target texture of the given size.
    static std::unique_ptr<SdlRenderDevice> Create(SDL_Renderer* renderer, int width, int height,
                                                   std::string& error);
    // Draws with SDL's software renderer into a memory surface of its own.
    static std::unique_ptr<SdlRenderDevice> CreateSoftware(int width, int height, std::string& error);
    ~SdlRenderDevice() override;

    SDL_Renderer* GetRenderer() const { return mRenderer; }
    // The target texture; null for the software device.
    SDL_Texture* GetTargetTexture() const { return mTarget; }
    // The software device's target; null otherwise.
    SDL_Surface* GetTargetSurface() const { return mSurface; }

    // The renderer handed in is going away: every SDL object of the device
    // goes now, and its calls fail from here on.
    void LoseRenderer();
    // Run once when the device is deleted.
    void SetOnDelete(std::function<void()> onDelete) { mOnDelete = std::move(onDelete); }

    const char* Name() const override { return mName.c_str(); }
    int TargetWidth() const override { return mWidth; }
    int TargetHeight() const override { return mHeight; }
    Result GetCaps(DeviceCaps& caps) override;
    std::vector<TexturePixelFormat> EnumTextureFormats() override;
    Result SetViewport(const Viewport& viewport) override;
    // SDL's software renderer spreads a scaled copy over what its clip
    // leaves of it.
    bool ClipsExactly() const override { return !mSoftwareRenderer; }
    Result SetRenderTarget() override;
    Result BeginScene() override;
    Result EndScene() override;
    Result Clear(uint32_t argb) override;
    Result SetBlendMode(BlendMode mode) override;
    Result SetFilter(TextureFilter filter) override;
    Result SetTexture(DeviceTexture* texture) override;
    Result DrawPrimitive(PrimitiveType type, const ScreenVertex* vertices, int count) override;
    Result CreateTexture(int width, int height, TextureFormat format,
                         std::unique_ptr<DeviceTexture>& out) override;
    Result CreatePalette(const uint32_t* entries, std::unique_ptr<DevicePalette>& out) override;
    Result ReadPixels(int x, int y, int width, int height, uint32_t* out, int pitch) override;

private:
    class Texture;
    friend class Texture;

    SdlRenderDevice(int width, int height) : mWidth(width), mHeight(height) {}
    // Makes the target current and restores the viewport's clipping.
    bool MakeTargetCurrent();
    // Outside a scene a shared renderer draws into its window again.
    void LeaveTarget();
    Result DrawLines(const ScreenVertex* vertices, int count);
    // Draws a textured rectangle of four vertices as a copy when its
    // texture runs along its sides; false when it cannot.
    bool CopyRectangle(PrimitiveType type, const ScreenVertex* vertices);

    int mWidth;
    int mHeight;
    std::string mName;
    SDL_Renderer* mRenderer = nullptr;
    bool mOwnsRenderer = false;
    bool mSoftwareRenderer = false;
    SDL_Surface* mSurface = nullptr;
    SDL_Texture* mTarget = nullptr;
    int mMaxTextureWidth = 0;
    int mMaxTextureHeight = 0;
    Viewport mViewport;
    BlendMode mBlend = BlendMode::Normal;
    TextureFilter mFilter = TextureFilter::Linear;
    Texture* mTexture = nullptr;
    bool mInScene = false;
    bool mClipApplied = false; // the viewport's clipping is set on the current target
    std::function<void()> mOnDelete;
};

} // namespace Jorl::Platform
