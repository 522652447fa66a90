// The 3-D device's set-up, scenes, render states and failure recording.
#include "engine/display/D3DInterface.h"

#include "engine/display/TexturePieceGrid.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/DirectXErrors.h"

#include <algorithm>

namespace Jorl {

using namespace Platform;

// A function-local static built on first use and shared by every D3DInterface in the process.
D3DProcessState& GetD3DState()
{
    static D3DProcessState state;
    return state;
}

const std::string& D3DInterface::GetLastErrorText()
{
    return GetD3DState().mLast3DError;
}

void D3DInterface::SetLastErrorText(const std::string& text)
{
    GetD3DState().mLast3DError = text;
}

bool D3DInterface::GetRenderTargetFailed()
{
    return GetD3DState().mRenderTargetFailed;
}

void D3DInterface::SetRenderTargetFailed(bool failed)
{
    GetD3DState().mRenderTargetFailed = failed;
}

// Resets the shared texture limits to 64x64 with ratio 1, overwriting whatever an earlier device
// reported, even before any device exists.
D3DInterface::D3DInterface() : mMainThread(std::this_thread::get_id())
{
    D3DProcessState& state = GetD3DState();
    state.mMinTextureWidth = 64;
    state.mMinTextureHeight = 64;
    state.mMaxTextureWidth = 64;
    state.mMaxTextureHeight = 64;
    state.mMaxTextureAspectRatio = 1;
}

D3DInterface::~D3DInterface()
{
    Cleanup();
}

// Records through this interface's host, which is still null before Init, and then only the
// process state gets the text.
bool D3DInterface::CheckResult(Result result, const char* operation) { return Record(mHost, result, operation); }

// A success changes nothing and returns false; a failure stores "operation: NAME" both in the
// process state and in the host's settings, so the empty operation of the caps call gives a text
// that starts with ": ".
bool D3DInterface::Record(D3DHost* host, Result result, const char* operation)
{
    if (!Failed(result))
        return false;
    std::string text = std::string(operation) + ": " + GetDirectXErrorName(result);
    GetD3DState().mLast3DError = text;
    if (host)
        host->StoreRuntimeError(text);
    return true;
}

// The old error is cleared first so it cannot keep blocking presents; the frame size is read from
// the host before any device is made, and without a draw surface no device is tried.
bool D3DInterface::Init(D3DHost* host)
{
    GetD3DState().mLast3DError.clear();
    mHost = host;
    mMainThread = std::this_thread::get_id();
    mWidth = host->GetDrawWidth();
    mHeight = host->GetDrawHeight();
    if (!host->HasDrawSurface()) {
        CheckResult(DDERR_INVALIDOBJECT, "Query DrawSurface");
        return false;
    }
    return InitDevice();
}

bool D3DInterface::InitDevice()
{
    D3DProcessState& state = GetD3DState();
    if (!mHost->Supports3D()) {
        CheckResult(DDERR_NO3D, "QueryInterface IID_IDirect3D7");
        return false;
    }
    std::unique_ptr<RenderDevice> device;
    Result result = mHost->CreateRenderDevice(mWidth, mHeight, device);
    // A driver that reports success but gives no device counts as a failed start, so mDevice is
    // never null after InitDevice returns true.
    if (!Failed(result) && !device)
        result = D3DERR_INITFAILED;
    if (CheckResult(result, "CreateDevice IID_IDirect3DHALDevice"))
        return false;
    mDevice = std::move(device);

    DeviceCaps caps;
    // A caps failure drops the device again, so IsInitialised reports false.
    if (CheckResult(mDevice->GetCaps(caps), "")) {
        mDevice.reset();
        return false;
    }
    state.mMinTextureWidth = caps.minTextureWidth;
    state.mMinTextureHeight = caps.minTextureHeight;
    state.mMaxTextureWidth = caps.maxTextureWidth;
    state.mMaxTextureHeight = caps.maxTextureHeight;
    state.mMaxTextureAspectRatio = caps.maxTextureAspectRatio;
    state.mLinearFilter = false;
    // A reported maximum width of 0 is taken as no usable caps, and every limit returns to the
    // 64x64 defaults.
    if (state.mMaxTextureWidth == 0) {
        state.mMinTextureWidth = state.mMinTextureHeight = 64;
        state.mMaxTextureWidth = state.mMaxTextureHeight = 64;
        state.mMaxTextureAspectRatio = 1;
    }
    // Limits are kept within 1 to 1024: a device reporting 4096x2048 ends up with 1024x1024.
    state.mMaxTextureWidth = std::min(state.mMaxTextureWidth, 1024);
    state.mMaxTextureHeight = std::min(state.mMaxTextureHeight, 1024);
    state.mMinTextureWidth = std::max(state.mMinTextureWidth, 1);
    state.mMinTextureHeight = std::max(state.mMinTextureHeight, 1);
    // A ratio of 0 stands for no limit and becomes 0x10000.
    if (state.mMaxTextureAspectRatio == 0)
        state.mMaxTextureAspectRatio = 0x10000;
    // A device that reported no height limit of its own gets none beyond 1024.
    if (state.mMaxTextureHeight <= 0)
        state.mMaxTextureHeight = state.mMaxTextureWidth;

    // The format bits are rebuilt from the device's list each time; P8 is dropped when the caps
    // lack an alpha palette.
    state.mTextureFormats = 0;
    for (const TexturePixelFormat& format : mDevice->EnumTextureFormats())
        state.mTextureFormats |= TextureFormatOfPixelFormat(format);
    if (!(caps.textureCaps & DeviceCaps::kTextureCapsAlphaPalette))
        state.mTextureFormats &= ~uint32_t(TEXTUREFORMAT_P8);

    // The viewport's result is not checked; the frame starts cleared to 0xFF000000.
    SetViewportToWindow();
    mDevice->Clear(0xFF000000u);
    return true;
}

// mViewport keeps the window's full area so SetScissor can intersect against it and return to it.
Result D3DInterface::SetViewportToWindow()
{
    Rect client = mHost->GetClientRect();
    mViewport = Rect(0, 0, client.mWidth, client.mHeight);
    return mDevice->SetViewport({0, 0, client.mWidth, client.mHeight});
}

// The scissor is carried out by narrowing the viewport: a clip is cut to the window's area, null
// restores the whole area, and an empty cut's negative size is clamped to 0.
void D3DInterface::SetScissor(const Rect* clip)
{
    if (!mDevice)
        return;
    const Rect area = clip ? clip->Intersection(mViewport) : mViewport;
    mDevice->SetViewport({area.mX, area.mY, std::max(area.mWidth, 0), std::max(area.mHeight, 0)});
}

// No device or a minimised window gives false on every call; an open scene gives true with no
// further work; otherwise pending releases are deleted before any texture is bound for the new
// scene.
bool D3DInterface::BeginSceneOnce()
{
    if (!mDevice)
        return false;
    if (mHost && mHost->IsMinimised())
        return false;
    if (mSceneBegun)
        return true;
    ProcessPendingReleases();
    D3DProcessState& state = GetD3DState();
    if (Failed(mDevice->SetRenderTarget())) {
        // The scene stays closed on a refused target, so the next drawing call tries again.
        state.mRenderTargetFailed = true;
        return false;
    }
    state.mRenderTargetFailed = false;
    // The fixed states (blending on, no lighting, depth or culling, clamped
    // addressing, modulated texture stage) are the device's own; what can
    // change is set again at every scene.
    mDevice->BeginScene();
    // Blend and filter are reset at every scene, and the cached filter is set to match, so
    // SetFilter's shortcut stays correct.
    mDevice->SetBlendMode(BlendMode::Normal);
    mDevice->SetFilter(TextureFilter::Linear);
    mSceneBegun = true;
    state.mLinearFilter = true;
    return true;
}

// Does nothing without an open scene; the host is told of the finished frame only after the
// device's EndScene, and the error text is emptied at every scene end.
void D3DInterface::EndScene()
{
    if (!mSceneBegun)
        return;
    if (mDevice) {
        mDevice->EndScene();
        if (mHost)
            mHost->FrameFinished(*mDevice);
    }
    mSceneBegun = false;
    GetD3DState().mLast3DError.clear();
    ProcessPendingReleases();
}

// Draw mode 0 is normal blending; any other value is additive.
void D3DInterface::SetBlendMode(int drawMode)
{
    mDevice->SetBlendMode(drawMode == 0 ? BlendMode::Normal : BlendMode::Additive);
}

// Skips the device call when the cached filter already matches; the cache is updated even when the
// device refused.
void D3DInterface::SetFilter(bool linear)
{
    D3DProcessState& state = GetD3DState();
    if (state.mLinearFilter == linear)
        return;
    CheckResult(mDevice->SetFilter(linear ? TextureFilter::Linear : TextureFilter::Point),
                linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point");
    state.mLinearFilter = linear;
}

// True on success, the reverse of CheckResult.
bool D3DInterface::SetTexture(DeviceTexture* texture, const char* operation)
{
    return !CheckResult(mDevice->SetTexture(texture), operation);
}

void D3DInterface::DrawPrimitive(PrimitiveType type, const ScreenVertex* vertices, int count, const char* operation)
{
    CheckResult(mDevice->DrawPrimitive(type, vertices, count), operation);
}

// Ends any open scene first, then swaps the texture set out under the display lock and deletes the
// grids outside it, so the loading thread waits only for the swap; released grids go before the
// device itself.
void D3DInterface::Cleanup()
{
    EndScene();
    {
        // Images may be deleted on the loading thread meanwhile; no other
        // thread draws.
        std::set<MemoryImage*> images;
        {
            DisplayLockHold hold(DisplayLock());
            images.swap(mTextureSet);
        }
        for (MemoryImage* image : images) {
            delete image->mTextureGrid;
            image->mTextureGrid = nullptr;
        }
    }
    {
        std::lock_guard<std::mutex> hold(mPendingLock);
        mPendingReleases.clear();
    }
    mDevice.reset();
}

} // namespace Jorl
