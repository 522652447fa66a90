/*
 * Keeps, for each window handle, an in-memory copy of what the window shows, stored as 0x00RRGGBB
 * words and guarded by one mutex. Present copies given rectangles of a primary surface and widens
 * each channel of any 1- to 4-byte format to eight bits. PresentRenderTarget instead scales a
 * recording device's target into the frame. A frame is created on first use by any method that
 * indexes the map, including SetPresentVSync, and is dropped by ReleaseWindow; GetFrame hands
 * tests a copy. The 3-D switch also gates device creation and the adapter answer.
 */
#include "engine/platform/headless/HeadlessPresenter.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace Jorl::Platform {

namespace {

// Turns one masked channel into eight bits. A wider channel keeps its top eight bits, and a
// narrower one is shifted up with zero low bits, so a 5-bit value of 0x1F gives 0xF8. A zero-width
// channel gives 0.
struct Widen {
    uint32_t mask, shift, bits;
    uint32_t operator()(uint32_t v) const
    {
        if (bits == 0)
            return 0;
        const uint32_t c = (v & mask) >> shift;
        return bits >= 8 ? (c >> (bits - 8)) & 0xFF : (c << (8 - bits)) & 0xFF;
    }
};

} // namespace

bool HeadlessPresenter::Present(WindowHandle window, const Surface& primary, std::span<const WinRect> areas)
{
    const PixelFormat& format = primary.GetPixelFormat();
    const int bytes = format.BytesPerPixel();
    // A format outside one to four bytes per pixel cannot be read as one word, so nothing is
    // recorded.
    if (bytes < 1 || bytes > 4)
        return false;
    std::lock_guard lock(mMutex);
    // Creates an empty frame on the first present to a window.
    Frame& frame = mFrames[window];
    const WinRect whole = primary.Bounds();
    // A new size or format discards the old picture, leaving zeros wherever the areas do not
    // reach.
    if (frame.width != primary.GetWidth() || frame.height != primary.GetHeight() || !(frame.format == format)) {
        frame.width = primary.GetWidth();
        frame.height = primary.GetHeight();
        frame.format = format;
        frame.pixels.assign(size_t(frame.width) * size_t(frame.height), 0);
        // A window that holds nothing yet is shown the primary whole.
        if (areas.empty())
            areas = std::span<const WinRect>(&whole, 1);
    }
    const Widen red{format.redMask, MaskShift(format.redMask), MaskBits(format.redMask)};
    const Widen green{format.greenMask, MaskShift(format.greenMask), MaskBits(format.greenMask)};
    const Widen blue{format.blueMask, MaskShift(format.blueMask), MaskBits(format.blueMask)};
    const uint8_t* data = primary.PixelData();
    // The word size fixed per loop, so that each read is one load.
    WinRect around;
    // Copies each non-empty area row by row, at the area's own coordinates in both source and
    // frame, and grows `around` to cover it. Empty or inverted rectangles are skipped and are not
    // counted in it.
    auto copy = [&]<int kBytes>(std::integral_constant<int, kBytes>, auto widen) {
        for (const WinRect& area : areas) {
            if (area.Width() <= 0 || area.Height() <= 0)
                continue;
            around = Union(around, area);
            for (int y = area.top; y < area.bottom; ++y) {
                const uint8_t* row = data + size_t(y) * size_t(primary.GetPitch());
                uint32_t* out = frame.pixels.data() + size_t(y) * size_t(frame.width);
                for (int x = area.left; x < area.right; ++x) {
                    uint32_t v = 0;
                    // Only the low kBytes bytes of v are filled, so a 3-byte pixel leaves the top
                    // byte zero before the masks apply.
                    std::memcpy(&v, row + size_t(x) * kBytes, kBytes); // little-endian
                    out[x] = widen(v);
                }
            }
        }
    };
    // Places the widened channels at bits 16, 8 and 0, so alpha and any unmasked bits are dropped.
    const auto anyLayout = [&](uint32_t v) { return (red(v) << 16) | (green(v) << 8) | blue(v); };
    if (bytes == 4 && format.redMask == 0xFF0000 && format.greenMask == 0xFF00 && format.blueMask == 0xFF)
        copy(std::integral_constant<int, 4>{}, [](uint32_t v) { return v & 0xFFFFFFu; });
    else if (bytes == 4)
        copy(std::integral_constant<int, 4>{}, anyLayout);
    else if (bytes == 2)
        copy(std::integral_constant<int, 2>{}, anyLayout);
    else if (bytes == 3)
        copy(std::integral_constant<int, 3>{}, anyLayout);
    else
        copy(std::integral_constant<int, 1>{}, anyLayout);
    // Counted even when no area was copied; in that case lastArea keeps a default-constructed
    // rectangle.
    ++frame.presentCount;
    frame.lastArea = around;
    return true;
}

bool HeadlessPresenter::PresentRenderTarget(WindowHandle window, const Surface& primary, RenderDevice& device,
                                            const WinRect& source, const WinRect& dest)
{
    // Only a recording device exposes its target memory, so any other device is refused before the
    // frame is touched.
    auto* recording = dynamic_cast<RecordingRenderDevice*>(&device);
    if (!recording)
        return false;
    const PixelFormat& format = primary.GetPixelFormat();
    std::lock_guard lock(mMutex);
    Frame& frame = mFrames[window];
    frame.width = primary.GetWidth();
    frame.height = primary.GetHeight();
    frame.format = format;
    // The whole frame is rebuilt on every call, so pixels outside dest, or pixels that map outside
    // the target, read 0.
    frame.pixels.assign(size_t(frame.width) * size_t(frame.height), 0);
    // Each channel keeps the bits the primary has of it.
    auto cut = [](uint32_t mask) {
        // Keeps the top min(bits, 8) bits of a byte: a 5-bit channel gives 0xF8 and a 6-bit one
        // gives 0xFC.
        const uint32_t bits = std::min<uint32_t>(MaskBits(mask), 8);
        return bits == 0 ? 0u : (0xFFu << (8 - bits)) & 0xFFu;
    };
    // An R5G6B5 primary therefore yields keep 0xF8FCF8, and the target's alpha byte is always
    // dropped.
    const uint32_t keep = cut(format.redMask) << 16 | cut(format.greenMask) << 8 | cut(format.blueMask);
    const uint32_t* target = recording->TargetPixels();
    // Dest is clipped to the frame, and each row and column takes the nearest-lower source pixel
    // by integer scaling. With source height 100 and dest height 200, dest row top+101 reads
    // source row top+50. An empty or inverted dest runs no iterations, so its zero height is never
    // divided by.
    for (int y = std::max(dest.top, 0); y < std::min(dest.bottom, frame.height); ++y) {
        // The product is taken in 64 bits so that large rectangles cannot overflow int before the
        // division.
        const int sy = source.top + int(int64_t(y - dest.top) * source.Height() / dest.Height());
        if (sy < 0 || sy >= recording->TargetHeight())
            continue;
        for (int x = std::max(dest.left, 0); x < std::min(dest.right, frame.width); ++x) {
            const int sx = source.left + int(int64_t(x - dest.left) * source.Width() / dest.Width());
            if (sx >= 0 && sx < recording->TargetWidth())
                frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] =
                    target[size_t(sy) * size_t(recording->TargetWidth()) + size_t(sx)] & keep;
        }
    }
    ++frame.presentCount;
    // Reported as the whole primary, whatever dest covered.
    frame.lastArea = primary.Bounds();
    return true;
}

bool HeadlessPresenter::SetPresentVSync(WindowHandle window, bool on)
{
    std::lock_guard lock(mMutex);
    // Refused while vertical-blank waits are off. Accepting also creates the window's frame if it
    // had none.
    if (!mVSync)
        return false;
    mFrames[window].vsync = on;
    return true;
}

void HeadlessPresenter::ReleaseWindow(WindowHandle window)
{
    std::lock_guard lock(mMutex);
    // After release, GetFrame answers an empty frame again.
    mFrames.erase(window);
}

HeadlessPresenter::Frame HeadlessPresenter::GetFrame(WindowHandle window) const
{
    std::lock_guard lock(mMutex);
    auto it = mFrames.find(window);
    // An unknown window gets a default Frame of size zero rather than a new map entry.
    return it == mFrames.end() ? Frame{} : it->second;
}

Result HeadlessPresenter::CreateRenderDevice(WindowHandle, int width, int height,
                                             std::unique_ptr<RenderDevice>& out)
{
    // Cleared first so that a refusal leaves the caller holding no device.
    out.reset();
    if (!m3D)
        return DDERR_NO3D;
    auto device = std::make_unique<RecordingRenderDevice>(width, height);
    // The hook sees the device before anyone else does, so settings made there apply from its
    // first call.
    if (mNewDeviceHook)
        mNewDeviceHook(*device);
    // Kept without ownership; the caller owns the device.
    mLastDevice = device.get();
    out = std::move(device);
    return D3D_OK;
}

AdapterIdentifier HeadlessPresenter::DefaultAdapter()
{
    AdapterIdentifier adapter;
    adapter.description = "recording";
    // The identifier is derived from the description text.
    AdapterGuidFromText(adapter.description, adapter.guid);
    return adapter;
}

bool HeadlessPresenter::GetAdapterIdentifier(WindowHandle, AdapterIdentifier& out)
{
    if (!m3D)
        return false;
    // Every window gets the same identifier.
    out = mAdapter;
    return true;
}

} // namespace Jorl::Platform
