/*
 * Implements a render device that draws nothing: every call is appended to a list with its
 * arguments and result, and a per-kind failure table can make chosen calls fail. Textures and
 * palettes are nested types that carry consecutive ids from 1. Textures report their own lock,
 * unlock and palette calls through the owning device's Record until the device detaches them as it
 * is destroyed. Scene state and the viewport change only when the recorded call succeeds. Of the
 * drawing calls only Clear writes the target, and ReadPixels may first swap in a queued picture.
 */
#include "engine/platform/headless/RecordingRenderDevice.h"

#include <cstdio>

namespace Jorl::Platform {

// A texture that reports its calls to the owning device; once mOwner is null it behaves as a plain
// DeviceTexture and records nothing.
class RecordingRenderDevice::Texture final : public DeviceTexture {
public:
    Texture(RecordingRenderDevice* device, int width, int height, TextureFormat format, int id)
        : DeviceTexture(device, width, height, format), mOwner(device), mId(id)
    {
    }

    int Id() const { return mId; }

    // The lock is recorded first, and an injected failure returns before the base lock, so the
    // texture stays unlocked.
    Result Lock(LockMode mode, uint8_t** bits, int* pitch) override
    {
        if (mOwner) {
            Call call;
            call.kind = CallKind::LockTexture;
            call.texture = mId;
            call.lockMode = mode;
            if (Result r = mOwner->Record(call); Failed(r))
                return r;
        }
        return DeviceTexture::Lock(mode, bits, pitch);
    }

    Result Unlock() override
    {
        if (mOwner) {
            Call call;
            call.kind = CallKind::UnlockTexture;
            call.texture = mId;
            // Even on an injected failure the base unlock runs, so a failed Unlock never leaves
            // the texture locked.
            if (Result r = mOwner->Record(call); Failed(r)) {
                DeviceTexture::Unlock();
                return r;
            }
        }
        return DeviceTexture::Unlock();
    }

    Result SetPalette(DevicePalette* palette) override;

protected:
    // There is nowhere to upload to, so uploads always succeed.
    Result Upload() override { return D3D_OK; }
    // Called as the device goes away; from then on the texture's calls go straight to the base
    // class.
    void DetachFromDevice() override { mOwner = nullptr; }

private:
    RecordingRenderDevice* mOwner;
    int mId;
};

// Carries only an id for the recorded calls; the entries are handed to DevicePalette.
class RecordingRenderDevice::Palette final : public DevicePalette {
public:
    Palette(const uint32_t* entries, int id) : DevicePalette(entries), mId(id) {}
    int Id() const { return mId; }

private:
    int mId;
};

Result RecordingRenderDevice::Texture::SetPalette(DevicePalette* palette)
{
    if (mOwner) {
        Call call;
        call.kind = CallKind::SetPalette;
        call.texture = mId;
        // A null or foreign palette is recorded as 0.
        call.palette = IdOf(palette);
        if (Result r = mOwner->Record(call); Failed(r))
            return r;
    }
    return DeviceTexture::SetPalette(palette);
}

// Negative sizes become 0, giving an empty target. The target starts opaque black (0xFF000000),
// and the viewport covers all of it.
RecordingRenderDevice::RecordingRenderDevice(int width, int height)
    : mWidth(width > 0 ? width : 0), mHeight(height > 0 ? height : 0),
      mTarget(size_t(mWidth) * size_t(mHeight), 0xFF000000u)
{
    mCaps.minTextureWidth = 1;
    mCaps.minTextureHeight = 1;
    mCaps.maxTextureWidth = 1024;
    mCaps.maxTextureHeight = 1024;
    mCaps.maxTextureAspectRatio = 0;
    mFormats = {PixelFormatForTexture(TEXTUREFORMAT_A8R8G8B8), PixelFormatForTexture(TEXTUREFORMAT_A4R4G4B4),
                PixelFormatForTexture(TEXTUREFORMAT_R5G6B5)};
    mViewport = {0, 0, mWidth, mHeight};
}

RecordingRenderDevice::~RecordingRenderDevice()
{
    // The delete hook runs before textures are detached, so it still sees every recorded call.
    if (mOnDelete)
        mOnDelete(*this);
    DetachTextures();
}

void RecordingRenderDevice::FailNext(CallKind kind, Result code, int times, int skip)
{
    // A count of zero or less cancels the kind's injected failure. Otherwise the new entry
    // replaces any earlier one, with a negative skip treated as 0.
    if (times > 0)
        mFailures[kind] = {code, times, skip > 0 ? skip : 0};
    else
        mFailures.erase(kind);
}

// Skipped calls pass through unchanged and count skip down. After that, each call takes the
// injected code, overriding any result of its own, and uses up one of times. With FailNext(Clear,
// code, 2, 1), the first Clear succeeds, the next two fail and the fourth succeeds again. The call
// is recorded whether it fails or not.
Result RecordingRenderDevice::Record(Call call)
{
    auto it = mFailures.find(call.kind);
    if (it != mFailures.end()) {
        if (it->second.skip > 0) {
            --it->second.skip;
        } else {
            call.result = it->second.code;
            if (--it->second.times <= 0)
                mFailures.erase(it);
        }
    }
    Result r = call.result;
    mCalls.push_back(std::move(call));
    return r;
}

// Copies the matching calls in recorded order.
std::vector<RecordingRenderDevice::Call> RecordingRenderDevice::CallsOf(CallKind kind) const
{
    std::vector<Call> out;
    for (const Call& call : mCalls)
        if (call.kind == kind)
            out.push_back(call);
    return out;
}

const char* CallKindName(RecordingRenderDevice::CallKind kind)
{
    using K = RecordingRenderDevice::CallKind;
    switch (kind) {
    case K::SetViewport: return "SetViewport";
    case K::SetRenderTarget: return "SetRenderTarget";
    case K::BeginScene: return "BeginScene";
    case K::EndScene: return "EndScene";
    case K::Clear: return "Clear";
    case K::SetBlendMode: return "SetBlendMode";
    case K::SetFilter: return "SetFilter";
    case K::SetTexture: return "SetTexture";
    case K::DrawPrimitive: return "DrawPrimitive";
    case K::CreateTexture: return "CreateTexture";
    case K::CreatePalette: return "CreatePalette";
    case K::SetPalette: return "SetPalette";
    case K::LockTexture: return "LockTexture";
    case K::UnlockTexture: return "UnlockTexture";
    case K::ReadPixels: return "ReadPixels";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

// Each line is the kind's name, then the arguments that matter for that kind, such as "Clear
// ff000000" or "SetTexture 2". For a failed call, the result code follows in hex after an arrow.
std::string RecordingRenderDevice::Transcript() const
{
    static const char* const kPrimitives[] = {"list", "strip", "fan", "lines"};
    std::string out;
    char buf[160];
    for (const Call& call : mCalls) {
        out += CallKindName(call.kind);
        switch (call.kind) {
        case CallKind::SetBlendMode:
            out += call.blend == BlendMode::Normal ? " normal" : " additive";
            break;
        case CallKind::SetFilter:
            out += call.filter == TextureFilter::Point ? " point" : " linear";
            break;
        case CallKind::SetTexture:
        case CallKind::LockTexture:
        case CallKind::UnlockTexture:
            out += " " + std::to_string(call.texture);
            break;
        case CallKind::CreateTexture:
            std::snprintf(buf, sizeof(buf), " %d: %dx%d format %u", call.texture, call.width, call.height,
                          unsigned(call.format));
            out += buf;
            break;
        case CallKind::Clear:
            std::snprintf(buf, sizeof(buf), " %08x", unsigned(call.color));
            out += buf;
            break;
        case CallKind::DrawPrimitive:
            out += std::string(" ") + kPrimitives[int(call.primitive)];
            for (const ScreenVertex& v : call.vertices) {
                std::snprintf(buf, sizeof(buf), " (%g,%g %08x %g,%g)", v.x, v.y, unsigned(v.diffuse), v.u, v.v);
                out += buf;
            }
            break;
        default:
            break;
        }
        // Rule failures and injected failures both show here, since both end up in call.result.
        if (Failed(call.result)) {
            std::snprintf(buf, sizeof(buf), " -> %08x", unsigned(call.result));
            out += buf;
        }
        out += "\n";
    }
    return out;
}

// A null or non-recording texture gives 0, the id recorded for none.
int RecordingRenderDevice::IdOf(const DeviceTexture* texture)
{
    auto* t = dynamic_cast<const Texture*>(texture);
    return t ? t->Id() : 0;
}

int RecordingRenderDevice::IdOf(const DevicePalette* palette)
{
    auto* p = dynamic_cast<const Palette*>(palette);
    return p ? p->Id() : 0;
}

Result RecordingRenderDevice::GetCaps(DeviceCaps& caps)
{
    caps = mCaps;
    return D3D_OK;
}

Result RecordingRenderDevice::SetViewport(const Viewport& viewport)
{
    Call call;
    call.kind = CallKind::SetViewport;
    call.viewport = viewport;
    Result r = Record(call);
    // A refused viewport leaves the old one in force for later Clears.
    if (!Failed(r))
        mViewport = viewport;
    return r;
}

Result RecordingRenderDevice::SetRenderTarget()
{
    Call call;
    call.kind = CallKind::SetRenderTarget;
    return Record(call);
}

Result RecordingRenderDevice::BeginScene()
{
    Call call;
    call.kind = CallKind::BeginScene;
    // A nested BeginScene fails and leaves the scene open.
    if (mInScene)
        call.result = D3DERR_SCENE_IN_SCENE;
    Result r = Record(call);
    // An injected failure also keeps the scene state as it was.
    if (!Failed(r))
        mInScene = true;
    return r;
}

Result RecordingRenderDevice::EndScene()
{
    Call call;
    call.kind = CallKind::EndScene;
    // Ending with no open scene fails, and the scene stays closed.
    if (!mInScene)
        call.result = D3DERR_SCENE_NOT_IN_SCENE;
    Result r = Record(call);
    if (!Failed(r))
        mInScene = false;
    return r;
}

Result RecordingRenderDevice::Clear(uint32_t argb)
{
    Call call;
    call.kind = CallKind::Clear;
    call.color = argb;
    Result r = Record(call);
    // A failed Clear leaves the target unchanged.
    if (Failed(r))
        return r;
    // The viewport is clipped to the target: a viewport at x -10 of width 50 on a 32-wide target
    // fills columns 0 to 31. A viewport lying wholly outside gives an empty range and writes
    // nothing.
    int left = mViewport.x < 0 ? 0 : mViewport.x;
    int top = mViewport.y < 0 ? 0 : mViewport.y;
    int right = mViewport.x + mViewport.width;
    int bottom = mViewport.y + mViewport.height;
    if (right > mWidth)
        right = mWidth;
    if (bottom > mHeight)
        bottom = mHeight;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            mTarget[size_t(y) * size_t(mWidth) + size_t(x)] = argb;
    return r;
}

Result RecordingRenderDevice::SetBlendMode(BlendMode mode)
{
    Call call;
    call.kind = CallKind::SetBlendMode;
    call.blend = mode;
    return Record(call);
}

Result RecordingRenderDevice::SetFilter(TextureFilter filter)
{
    Call call;
    call.kind = CallKind::SetFilter;
    call.filter = filter;
    return Record(call);
}

Result RecordingRenderDevice::SetTexture(DeviceTexture* texture)
{
    Call call;
    call.kind = CallKind::SetTexture;
    call.texture = IdOf(texture);
    return Record(call);
}

Result RecordingRenderDevice::DrawPrimitive(PrimitiveType type, const ScreenVertex* vertices, int count)
{
    Call call;
    call.kind = CallKind::DrawPrimitive;
    call.primitive = type;
    // Vertices are copied so the record outlives the caller's array; a zero or negative count
    // records none.
    if (count > 0)
        call.vertices.assign(vertices, vertices + count);
    // Drawing outside a scene is recorded, vertices included, but fails.
    if (!mInScene)
        call.result = D3DERR_SCENE_NOT_IN_SCENE;
    return Record(std::move(call));
}

Result RecordingRenderDevice::CreateTexture(int width, int height, TextureFormat format,
                                            std::unique_ptr<DeviceTexture>& out)
{
    out.reset();
    Call call;
    call.kind = CallKind::CreateTexture;
    call.width = width;
    call.height = height;
    call.format = format;
    bool offered = false;
    // The format must be one the device currently enumerates, which SetTextureFormats may change,
    // and it must have a texel size.
    for (const TexturePixelFormat& pf : mFormats)
        if (TextureFormatOfPixelFormat(pf) == format)
            offered = true;
    if (!offered || BytesPerTexel(format) == 0)
        call.result = DDERR_INVALIDPIXELFORMAT;
    else if (width < mCaps.minTextureWidth || height < mCaps.minTextureHeight || width > mCaps.maxTextureWidth ||
             height > mCaps.maxTextureHeight)
        call.result = DDERR_INVALIDPARAMS;
    // The id is filled in only for a call that passed the checks.
    if (!Failed(call.result))
        call.texture = mNextTextureId;
    Result r = Record(call);
    // mCalls.back() is this call, just pushed by Record. Any failure, injected or not, records id
    // 0 and does not use up the id, so successful textures stay numbered 1, 2, 3 without gaps.
    if (Failed(r)) {
        mCalls.back().texture = 0;
        return r;
    }
    out = std::make_unique<Texture>(this, width, height, format, mNextTextureId++);
    return r;
}

Result RecordingRenderDevice::CreatePalette(const uint32_t* entries, std::unique_ptr<DevicePalette>& out)
{
    out.reset();
    Call call;
    call.kind = CallKind::CreatePalette;
    // Palettes are not validated. Only an injected failure refuses one; id 0 is then recorded and
    // the next id is kept.
    call.palette = mNextPaletteId;
    Result r = Record(call);
    if (Failed(r)) {
        mCalls.back().palette = 0;
        return r;
    }
    out = std::make_unique<Palette>(entries, mNextPaletteId++);
    return r;
}

void RecordingRenderDevice::QueueReadBack(std::vector<uint32_t> picture)
{
    // Pictures are used first in, first out, one per successful ReadPixels.
    mReadBacks.push_back(std::move(picture));
}

Result RecordingRenderDevice::ReadPixels(int x, int y, int width, int height, uint32_t* out, int pitch)
{
    Call call;
    call.kind = CallKind::ReadPixels;
    // The rectangle must lie inside the target. A bad rectangle fails without consuming a queued
    // picture.
    if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > mWidth || y + height > mHeight)
        call.result = DDERR_INVALIDRECT;
    Result r = Record(call);
    if (Failed(r))
        return r;
    // The queued picture replaces the whole target, padded with zeros or cut to size. It stays
    // there for later reads and for PresentRenderTarget.
    if (!mReadBacks.empty()) {
        std::vector<uint32_t> picture = std::move(mReadBacks.front());
        mReadBacks.erase(mReadBacks.begin());
        picture.resize(mTarget.size());
        mTarget = std::move(picture);
    }
    // pitch counts uint32_t elements per output row, not bytes, and every pixel read back is
    // forced opaque.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            out[size_t(row) * size_t(pitch) + size_t(col)] =
                mTarget[size_t(y + row) * size_t(mWidth) + size_t(x + col)] | 0xFF000000u;
    return r;
}

} // namespace Jorl::Platform
