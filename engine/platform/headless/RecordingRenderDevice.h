#pragma once
// A 3-D device for tests: it draws nothing but records every call with its
// arguments, so tests can assert the exact states, vertices and texture
// coordinates sent. Capabilities and enumerated formats are settable, and
// any kind of call can be made to fail. The render target is a block of
// memory that only Clear (within the viewport) and the test change.
#include "engine/platform/video/RenderDevice.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Jorl::Platform {

class RecordingRenderDevice final : public RenderDevice {
public:
    enum class CallKind {
        SetViewport,
        SetRenderTarget,
        BeginScene,
        EndScene,
        Clear,
        SetBlendMode,
        SetFilter,
        SetTexture,
        DrawPrimitive,
        CreateTexture,
        CreatePalette,
        SetPalette,
        LockTexture,
        UnlockTexture,
        ReadPixels,
    };

    // One call; only the fields of its kind are filled.
    struct Call {
        CallKind kind = CallKind::BeginScene;
        Result result = D3D_OK;
        Viewport viewport;             // SetViewport
        uint32_t color = 0;            // Clear
        BlendMode blend = BlendMode::Normal;
        TextureFilter filter = TextureFilter::Point;
        int texture = 0;               // SetTexture, CreateTexture, SetPalette, Lock/Unlock: the id, 0 for none
        int palette = 0;               // CreatePalette, SetPalette: the id, 0 for none
        PrimitiveType primitive = PrimitiveType::TriangleList;
        std::vector<ScreenVertex> vertices; // DrawPrimitive
        int width = 0;                 // CreateTexture
        int height = 0;
        TextureFormat format = TEXTUREFORMAT_NONE;
        LockMode lockMode = LockMode::Read;
    };

    RecordingRenderDevice(int width, int height);
    ~RecordingRenderDevice() override;

    // Default: textures of 1 x 1 to 1024 x 1024, no aspect limit, no
    // palette alpha; formats A8R8G8B8, A4R4G4B4 and R5G6B5.
    void SetCaps(const DeviceCaps& caps) { mCaps = caps; }
    void SetTextureFormats(std::vector<TexturePixelFormat> formats) { mFormats = std::move(formats); }
    // The next `times` calls of the kind fail with the code (and do nothing),
    // once `skip` more calls of it have gone through.
    void FailNext(CallKind kind, Result code, int times = 1, int skip = 0);
    // Whether the device says its viewport clips exactly (it does by default).
    void SetClipsExactly(bool exact) { mClipsExactly = exact; }
    bool ClipsExactly() const override { return mClipsExactly; }

    const std::vector<Call>& Calls() const { return mCalls; }
    std::vector<Call> CallsOf(CallKind kind) const;
    void ClearCalls() { mCalls.clear(); }
    // A line per call, for failure messages.
    std::string Transcript() const;

    // Textures and palettes are numbered from 1 in the order they are made.
    static int IdOf(const DeviceTexture* texture);
    static int IdOf(const DevicePalette* palette);

    uint32_t* TargetPixels() { return mTarget.data(); }
    // The next ReadPixels first puts this picture (target size, 0xAARRGGBB)
    // into the render target, as if the calls before had drawn it; several
    // queued pictures serve several reads in order.
    void QueueReadBack(std::vector<uint32_t> picture);
    // Runs as the device is deleted, so a test can keep what it recorded.
    void SetOnDelete(std::function<void(RecordingRenderDevice&)> onDelete) { mOnDelete = std::move(onDelete); }
    bool InScene() const { return mInScene; }

    const char* Name() const override { return "recording"; }
    int TargetWidth() const override { return mWidth; }
    int TargetHeight() const override { return mHeight; }
    Result GetCaps(DeviceCaps& caps) override;
    std::vector<TexturePixelFormat> EnumTextureFormats() override { return mFormats; }
    Result SetViewport(const Viewport& viewport) override;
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
    class Palette;
    friend class Texture;

    // Records the call; answers the injected failure for its kind, if any.
    Result Record(Call call);

    int mWidth;
    int mHeight;
    DeviceCaps mCaps;
    std::vector<TexturePixelFormat> mFormats;
    std::vector<uint32_t> mTarget;
    std::vector<std::vector<uint32_t>> mReadBacks;
    std::function<void(RecordingRenderDevice&)> mOnDelete;
    Viewport mViewport;
    bool mInScene = false;
    bool mClipsExactly = true;
    std::vector<Call> mCalls;
    struct Failure {
        Result code;
        int times;
        int skip;
    };
    std::map<CallKind, Failure> mFailures;
    int mNextTextureId = 1;
    int mNextPaletteId = 1;
};

const char* CallKindName(RecordingRenderDevice::CallKind kind);

} // namespace Jorl::Platform
