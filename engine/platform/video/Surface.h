#pragma once
// Display surfaces in memory: a rectangle of pixels with a pitch and channel
// masks, locked for direct access, copied with Blt (plain copy, nearest
// stretch, source colour key) and flipped with an attached back buffer. The
// display layer (DisplaySurfaces) makes them; a primary surface shows its
// pixels in a window through the backend's presenter whenever it is written.
//
// The flag names and values are those the display code was written against,
// written out here as facts; results are the codes of ResultCodes.h.
//
// A surface is not locked against concurrent use: its users serialise (the
// display holds its lock for the screen's surfaces, an image is drawn by one
// thread at a time).
#include "engine/platform/system/ResultCodes.h"
#include "engine/platform/window/Window.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace Jorl::Platform {

// Which fields of a SurfaceDesc are given (creation) or filled (queries).
inline constexpr uint32_t DDSD_CAPS = 0x1;
inline constexpr uint32_t DDSD_HEIGHT = 0x2;
inline constexpr uint32_t DDSD_WIDTH = 0x4;
inline constexpr uint32_t DDSD_PITCH = 0x8;
inline constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x20;
inline constexpr uint32_t DDSD_LPSURFACE = 0x800;
inline constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;
inline constexpr uint32_t DDSD_CKSRCBLT = 0x10000;

// Surface capabilities.
inline constexpr uint32_t DDSCAPS_BACKBUFFER = 0x4;
inline constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
inline constexpr uint32_t DDSCAPS_FLIP = 0x10;
inline constexpr uint32_t DDSCAPS_FRONTBUFFER = 0x20;
inline constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
inline constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
inline constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
inline constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
inline constexpr uint32_t DDSCAPS_3DDEVICE = 0x2000;
inline constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x4000;

inline constexpr uint32_t DDLOCK_WAIT = 0x1;
inline constexpr uint32_t DDLOCK_READONLY = 0x10;
inline constexpr uint32_t DDLOCK_WRITEONLY = 0x20;

inline constexpr uint32_t DDBLT_KEYSRC = 0x8000;
inline constexpr uint32_t DDBLT_WAIT = 0x1000000;
// Effects of a Blt. Stretching is always nearest-pixel here: an arithmetic
// stretch request is accepted and drawn the same way.
inline constexpr uint32_t DDBLTFX_ARITHSTRETCHY = 0x1;

inline constexpr uint32_t DDCKEY_SRCBLT = 0x8;
inline constexpr uint32_t DDFLIP_WAIT = 0x1;

// Cooperative levels of the display object.
inline constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
inline constexpr uint32_t DDSCL_NORMAL = 0x8;
inline constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;

struct PixelFormat {
    uint32_t bitsPerPixel = 32;
    uint32_t redMask = 0x00FF0000;
    uint32_t greenMask = 0x0000FF00;
    uint32_t blueMask = 0x000000FF;
    uint32_t alphaMask = 0;

    int BytesPerPixel() const { return int((bitsPerPixel + 7) / 8); }
    bool operator==(const PixelFormat&) const = default;
};

inline constexpr PixelFormat kFormatXRGB8888{32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0};
inline constexpr PixelFormat kFormatRGB565{16, 0xF800, 0x07E0, 0x001F, 0};
inline constexpr PixelFormat kFormatRGB555{16, 0x7C00, 0x03E0, 0x001F, 0};

// A colour key: pixel values from low to high inclusive.
struct ColorKey {
    uint32_t low = 0;
    uint32_t high = 0;
    bool operator==(const ColorKey&) const = default;
};

struct SurfaceDesc {
    uint32_t flags = 0; // DDSD_*
    int width = 0;
    int height = 0;
    int pitch = 0; // bytes from one row to the next
    int backBufferCount = 0;
    uint32_t caps = 0; // DDSCAPS_*
    PixelFormat format;
    ColorKey srcBltKey;
    // From Lock: the first byte of the locked rectangle.
    uint8_t* pixels = nullptr;
};

struct BltFx {
    uint32_t fx = 0; // DDBLTFX_*
};

struct DriverState;
class Clipper;
class RenderDevice;
class Surface;
using SurfacePtr = std::shared_ptr<Surface>;

class Surface {
public:
    // Made by DisplaySurfaces; `state` links it to the driver's presenter and
    // test failures (null: a free-standing surface).
    Surface(std::shared_ptr<DriverState> state, int width, int height, const PixelFormat& format, uint32_t caps,
            WindowHandle window);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetPitch() const { return mPitch; }
    uint32_t GetCaps() const { return mCaps; }
    const PixelFormat& GetPixelFormat() const { return mFormat; }
    bool IsLocked() const { return mLocked; }
    WinRect Bounds() const { return {0, 0, mWidth, mHeight}; }

    // Size, pitch, caps, pixel format and the source colour key when set.
    Result GetSurfaceDesc(SurfaceDesc& out) const;
    // Locks a rectangle (the whole surface for null) for direct access; the
    // description gets the pointer to its first pixel and the pitch. A
    // surface is locked once at a time.
    Result Lock(const WinRect* rect, SurfaceDesc& out, uint32_t flags);
    // Ends a lock; a locked primary shows what was written.
    Result Unlock();
    // DDCKEY_SRCBLT only; null removes the key.
    Result SetColorKey(uint32_t flags, const ColorKey* key);
    Result GetColorKey(uint32_t flags, ColorKey& out) const;
    // Copies the source rectangle (whole source for null) into the
    // destination rectangle (whole surface for null), nearest-pixel when the
    // sizes differ; DDBLT_KEYSRC skips source pixels inside the source's
    // colour key (a source without a key is copied whole). Both surfaces
    // have the same pixel format and are unlocked. Without a clipper the
    // destination must lie inside the surface; with one it is clipped to the
    // clipper's window.
    Result Blt(const WinRect* destRect, Surface* source, const WinRect* sourceRect, uint32_t flags,
               const BltFx* fx);
    // A flipping primary exchanges its pixels with its back buffer and shows
    // them. `changed`, when given, are the only parts where the new front
    // differs from the old; only they are shown anew.
    Result Flip(Surface* overrideSurface, uint32_t flags, std::span<const WinRect> changed = {});
    // A primary shows the frame of a 3-D device made for its window: the
    // target's source rectangle scaled into the destination rectangle, the
    // rest black, as Blt and Flip would show that frame copied in; its own
    // pixels stay as they are. A failure injected for `op` (Blt or Flip)
    // comes back as that call's would. DDERR_UNSUPPORTED when the window
    // system cannot show the device's frame directly: the caller then reads
    // the frame back and copies it in.
    Result ShowRenderTarget(RenderDevice& device, const WinRect& destRect, const WinRect& sourceRect, int op);
    // On a primary: shows `areas` of another surface of the primary's size
    // and format in the primary's window, as a Blt of each from it would
    // show it, without writing the primary. The primary's pixels then no
    // longer hold what the window shows: the caller copies the frame in
    // before anything draws onto the primary or reads it.
    Result PresentFrom(const Surface& frame, std::span<const WinRect> areas) const;
    // On a primary: its window is shown again what it last got from `frame`
    // (the primary itself, or the surface PresentFrom showed), which has not
    // changed since: nothing is copied. A failure injected for `op` (Blt or
    // Flip) comes back as that call's would.
    Result ShowAgain(const Surface& frame, int op) const;
    // Copies each of `areas` (inside both) from a source of this surface's
    // size and format to the same place, as a Blt of each would, and a
    // primary shows them at once.
    Result CopyAreas(const Surface& source, std::span<const WinRect> areas);
    // A primary's presents wait for the display's vertical blank (on) or
    // not; false when the window system cannot make them wait.
    bool WaitForVerticalBlank(bool on);
    // The back buffer of a flipping primary (DDSCAPS_BACKBUFFER).
    Result GetAttachedSurface(uint32_t caps, SurfacePtr& out);
    Result SetClipper(std::shared_ptr<Clipper> clipper);

    // For presenters: the pixels as they stand, row by row at the pitch.
    const uint8_t* PixelData() const { return mPixels.get(); }

private:
    friend class DisplaySurfaces;

    Result Check(int op) const;
    // The checks of a copy or present of areas from a surface of this one's
    // size and format; the parts of the areas inside the clip go to `visible`.
    Result CheckAreas(const Surface& other, std::span<const WinRect> areas, std::vector<WinRect>& visible) const;
    void Present(const WinRect& area) const;
    void Present(std::span<const WinRect> areas) const;
    WinRect ClipBounds() const;

    std::shared_ptr<DriverState> mState;
    int mWidth;
    int mHeight;
    int mPitch;
    PixelFormat mFormat;
    uint32_t mCaps;
    WindowHandle mWindow; // where a primary shows; its clipper's window once one is set
    struct FreePixels {
        void operator()(uint8_t* pixels) const { std::free(pixels); }
    };
    // From calloc: black from the start without the memory being written,
    // so a surface that is drawn over at once is written only once.
    std::unique_ptr<uint8_t[], FreePixels> mPixels;
    bool mLocked = false;
    bool mLockedForReading = false;
    WinRect mLockRect;
    bool mHasSrcKey = false;
    ColorKey mSrcKey;
    std::shared_ptr<Clipper> mClipper;
    SurfacePtr mBackBuffer; // attached to a flipping primary
};

// Limits a primary's Blt destination to a window's client area. The area
// is read when the window is set (the engine's windows keep their size), so
// a Blt on any thread never asks the window system.
class Clipper {
public:
    explicit Clipper(std::shared_ptr<DriverState> state) : mState(std::move(state)) {}
    Result SetHWnd(uint32_t flags, WindowHandle window);
    WindowHandle GetHWnd() const { return mWindow; }
    // (0, 0, client width, client height); empty without a window.
    WinRect ClientBounds() const { return mClientBounds; }

private:
    std::shared_ptr<DriverState> mState;
    WindowHandle mWindow = kNoWindow;
    WinRect mClientBounds;
};

// Shifts and widths of one channel mask.
uint32_t MaskShift(uint32_t mask);
uint32_t MaskBits(uint32_t mask);

} // namespace Jorl::Platform
