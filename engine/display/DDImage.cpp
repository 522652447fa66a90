// The surface image: building its surface, colour keys, reading the surface
// back, locking, adopting the display's surfaces and the memory-image
// operations that must know about the surface.
#include "engine/display/DDImage.h"

#include "engine/display/D3DInterface.h"
#include "engine/display/DDInterface.h"
#include "engine/display/DisplayHost.h"
#include "engine/image/DrawRecorder.h"
#include "engine/image/SharedImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Jorl {

using namespace Platform;

namespace {

// Packs ARGB words into a display format keeping each channel's top bits,
// and widens them back with the low bits 0.
class ChannelLayout {
public:
    // Each channel keeps its mask, its shift and its bit count capped at 8, so the 8 - bits shifts
    // in Pack and Unpack are never negative. For a 565 red channel (shift 11, 5 bits), red 0xFF
    // packs to (0xFF >> 3) << 11 = 0xF800.
    explicit ChannelLayout(const PixelFormat& f)
        : mRed{f.redMask, MaskShift(f.redMask), std::min<uint32_t>(MaskBits(f.redMask), 8)},
          mGreen{f.greenMask, MaskShift(f.greenMask), std::min<uint32_t>(MaskBits(f.greenMask), 8)},
          mBlue{f.blueMask, MaskShift(f.blueMask), std::min<uint32_t>(MaskBits(f.blueMask), 8)}
    {
    }

    // Alpha is dropped: only the three colour channels reach the display word.
    uint32_t Pack(uint32_t argb) const
    {
        return mRed.Pack((argb >> 16) & 0xFF) | mGreen.Pack((argb >> 8) & 0xFF) | mBlue.Pack(argb & 0xFF);
    }

    uint32_t Unpack(uint32_t value) const
    {
        // Alpha always comes back as 0xFF and the dropped low bits as 0, so 0xF800 in 565 unpacks
        // to red 0xF8, not 0xFF.
        return 0xFF000000u | (mRed.Unpack(value) << 16) | (mGreen.Unpack(value) << 8) | mBlue.Unpack(value);
    }

private:
    struct Channel {
        uint32_t mask, shift, bits;
        // A channel with no mask bits packs and unpacks to 0.
        uint32_t Pack(uint32_t c) const { return bits ? ((c >> (8 - bits)) << shift) & mask : 0; }
        uint32_t Unpack(uint32_t v) const { return bits ? ((v >> shift) << (8 - bits)) & 0xFF : 0; }
    };
    Channel mRed, mGreen, mBlue;
};

// Any size other than 2 reads 4 bytes; memcpy keeps reads at odd addresses within a row valid.
uint32_t ReadWord(const uint8_t* p, int bytes)
{
    if (bytes == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The 16-bit case keeps only the low half of v.
void WriteWord(uint8_t* p, int bytes, uint32_t v)
{
    if (bytes == 2) {
        const uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
    } else {
        std::memcpy(p, &v, 4);
    }
}

// The lowest value below `limit` that `used` does not mark; false when all are.
bool LowestFree(const std::vector<uint64_t>& used, uint32_t limit, uint32_t& out)
{
    // Fully used words are skipped whole; the first clear bit found is the answer. The final check
    // rejects a bit at or past limit.
    for (uint32_t word = 0; word * 64 < limit; ++word) {
        if (used[word] == ~uint64_t(0))
            continue;
        for (uint32_t bit = 0; bit < 64; ++bit) {
            if (!(used[word] & (uint64_t(1) << bit))) {
                out = word * 64 + bit;
                return out < limit;
            }
        }
    }
    return false;
}

} // namespace

// The image joins the registry of the display's application, or the global one without a display.
// It also registers with the display, and the destructor undoes that.
DDImage::DDImage(DDInterface* display)
    : MemoryImage(display ? static_cast<ImageRegistry*>(display->mApplication) : GetImageRegistry()),
      mDisplay(display)
{
    if (mDisplay)
        mDisplay->AddDDImage(this);
}

DDImage::DDImage() : DDImage(GetApplicationDisplay()) {}

// The recorder is told before the surface goes; a surface still locked is unlocked by
// ReleaseSurface.
DDImage::~DDImage()
{
    DrawRecorder::NoteImageChanging(this);
    ReleaseSurface();
    if (mDisplay)
        mDisplay->RemoveDDImage(this);
}

uint32_t DDImage::DrawAttributes() const
{
    // Bits 12 to 15 add the surface state to the base attributes: a keyed image that has a surface
    // adds 0x2000 | 0x8000 = 0xA000.
    return MemoryImage::DrawAttributes() | uint32_t(mForceMemory) << 12 | uint32_t(mColourKeyed) << 13 |
           uint32_t(mSurfaceOnly) << 14 | uint32_t(mSurface != nullptr) << 15;
}

bool DDImage::DrawsInParts() const
{
    return !Is3DDrawTarget() || mDisplay->m3DDevice->ScissorExact();
}

bool DDImage::ClipDrawing(const Rect* clip)
{
    if (!Is3DDrawTarget())
        return false;
    mDisplay->m3DDevice->SetScissor(clip);
    return true;
}

// All four must hold: a display, 3-D mode on, a surface, and that surface being the display's
// current draw surface.
bool DDImage::Is3DDrawTarget() const
{
    return mDisplay && mDisplay->m3DOn && mSurface && mSurface == mDisplay->mDrawSurface;
}

bool DDImage::Is3DDrawTargetImage(const Image* image)
{
    const auto* ddImage = dynamic_cast<const DDImage*>(image);
    return ddImage && ddImage->Is3DDrawTarget();
}

bool DDImage::FullFormMemoryPath(bool threeD) const
{
    // A colour-keyed image keeps its transparency on the surface, so only unkeyed transparency
    // forces memory here. Alpha, no display, or the flag always force it.
    return mForceMemory || mHasAlpha || (mHasTransparency && !mColourKeyed) || !mDisplay ||
           (threeD && mDisplay->m3DOn);
}

bool DDImage::ShortFormMemoryPath() const
{
    // Unlike the full form, any transparency, keyed or not, forces memory.
    return mForceMemory || mHasAlpha || mHasTransparency || !mDisplay || mDisplay->m3DOn;
}

Draw::SurfaceView DDImage::LockedView() const
{
    const PixelFormat& f = mLockedDesc.format;
    Draw::SurfaceView view;
    view.pixels = mLockedDesc.pixels;
    view.pitch = mLockedDesc.pitch;
    // An adopted surface may differ in size from the image: its own size bounds the writes.
    view.width = mSurface ? mSurface->GetWidth() : 0;
    view.height = mSurface ? mSurface->GetHeight() : 0;
    view.bitsPerPixel = f.bitsPerPixel;
    view.redMask = f.redMask;
    view.greenMask = f.greenMask;
    view.blueMask = f.blueMask;
    return view;
}

bool DDImage::IsCursorAreaImage() const
{
    return mDisplay && (this == mDisplay->mOldCursorAreaImage || this == mDisplay->mNewCursorAreaImage);
}

int DDImage::DestinationFormatCode() const
{
    const PixelFormat& f = mLockedDesc.format;
    // Every 32-bit format maps to 0x888 whatever its masks; 16-bit formats outside the two layouts
    // give 0.
    if (f.bitsPerPixel == 32)
        return 0x888;
    if (f.bitsPerPixel == 16 && f.redMask == 0xF800 && f.greenMask == 0x07E0 && f.blueMask == 0x001F)
        return 0x565;
    if (f.bitsPerPixel == 16 && f.redMask == 0x7C00 && f.greenMask == 0x03E0 && f.blueMask == 0x001F)
        return 0x555;
    return 0;
}

void DDImage::ReleaseSurface()
{
    // The lock count is reset even when no unlock was due, so a later LockSurface locks the new or
    // rebuilt surface afresh.
    if (mSurface && mLockCount > 0 && mSurface->IsLocked())
        mSurface->Unlock();
    mLockCount = 0;
    mSurface.reset();
    mAdopted = false;
}

Surface* DDImage::GetSurface()
{
    // The result may still be null when BuildSurface fails.
    if (!mSurface)
        BuildSurface();
    return mSurface.get();
}

bool DDImage::BuildSurface()
{
    if (mSurface)
        return true;
    if (!mDisplay)
        return false;
    // The flags are scanned before the surface exists, because ScanAlphaFlags does nothing once
    // there is one.
    ScanAlphaFlags();
    if (mHasAlpha)
        return false; // partly transparent pictures are drawn from memory or textures only
    // Set even if the build below fails, so later compaction and ReleaseBits try again.
    mSurfaceWanted = true;
    // From whichever form holds the picture; an image never filled is all 0.
    const uint32_t* pixels = GetPixels();

    SectionLock lock(mDisplay->mDisplayLock);
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.caps = mWantVideoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
    desc.width = mWidth;
    desc.height = mHeight;
    // Every failure past this point drops the new surface, so a false result always leaves the
    // image without one.
    if (Failed(mDisplay->CreateSurface(desc, mSurface))) {
        mSurface.reset();
        return false;
    }
    if (!LockSurface()) {
        ReleaseSurface();
        return false;
    }
    const bool written = pixels && WritePicture(pixels);
    UnlockSurface();
    if (!written) {
        ReleaseSurface();
        return false;
    }
    return true;
}

bool DDImage::WritePicture(const uint32_t* pixels)
{
    const PixelFormat& format = mLockedDesc.format;
    const int bytes = format.BytesPerPixel();
    // Only 16- and 32-bit surfaces are written; other formats fail the build.
    if (format.bitsPerPixel != 16 && format.bitsPerPixel != 32)
        return false;
    const ChannelLayout layout(format);
    const size_t width = size_t(mWidth), count = GetPixelCount();

    bool keyed = false;
    uint32_t key = 0;
    if (mHasTransparency) {
        size_t first = 0;
        // Any pixel with alpha below 0xFF counts as transparent; the key starts from the first
        // such pixel.
        while (first < count && pixels[first] >= 0xFF000000u)
            ++first;
        // No pixel below full alpha: nothing needs a key, and none is set,
        // so that no visible colour turns transparent.
        if (first < count) {
            keyed = true;
            const bool sixteen = format.bitsPerPixel == 16;
            key = sixteen ? layout.Pack(pixels[first]) : pixels[first];
            // A visible pixel that would look like the key makes it move to
            // the lowest value no visible pixel has.
            bool clash = false;
            for (size_t i = 0; i < count && !clash; ++i) {
                if (pixels[i] >= 0xFF000000u)
                    clash = (sixteen ? layout.Pack(pixels[i]) : (pixels[i] & 0xFFFFFF)) == key;
            }
            if (clash) {
                // The bitmap has one bit per possible display value: 0x10000 / 64 = 1024 words for
                // 16 bits, 262144 words for 32 bits.
                const uint32_t limit = sixteen ? 0x10000u : 0x1000000u;
                std::vector<uint64_t> used(limit / 64, 0);
                for (size_t i = 0; i < count; ++i) {
                    // Every pixel with nonzero alpha marks its value as used, not only the fully
                    // opaque ones.
                    if (pixels[i] >= 0x01000000u) {
                        const uint32_t v = sixteen ? layout.Pack(pixels[i]) : (pixels[i] & 0xFFFFFF);
                        used[v / 64] |= uint64_t(1) << (v % 64);
                    }
                }
                // Every value taken: no key can work, so the image stays in memory.
                if (!LowestFree(used, limit, key))
                    return false;
            }
        }
    }

    for (int y = 0; y < mHeight; ++y) {
        // Rows advance by the surface pitch, which may exceed width times bytes per pixel.
        uint8_t* row = mLockedDesc.pixels + size_t(y) * size_t(mLockedDesc.pitch);
        const uint32_t* source = pixels + size_t(y) * width;
        for (int x = 0; x < mWidth; ++x) {
            const uint32_t v = source[x];
            WriteWord(row + size_t(x) * size_t(bytes), bytes, (keyed && v < 0xFF000000u) ? key : layout.Pack(v));
        }
    }
    if (keyed) {
        // Low and high are equal, so exactly one value is transparent.
        const ColorKey colorKey{key, key};
        mSurface->SetColorKey(DDCKEY_SRCBLT, &colorKey);
    }
    return true;
}

uint32_t* DDImage::GetPixels()
{
    // A memory copy wins. Without a surface the base class supplies the picture.
    if (mPixels)
        return mPixels.get();
    if (!mSurface)
        return MemoryImage::GetPixels();
    if (mSurfaceOnly || !LockSurface())
        return nullptr;
    const size_t count = GetPixelCount();
    // Value-initialised, so formats that are not read and parts outside a smaller adopted surface
    // stay 0. The extra word holds the guard value.
    auto pixels = std::make_unique<uint32_t[]>(count + 1);
    pixels[count] = kGuardWord;
    const PixelFormat& format = mLockedDesc.format;
    if (format.bitsPerPixel == 16 || format.bitsPerPixel == 32) {
        const ChannelLayout layout(format);
        const int bytes = format.BytesPerPixel();
        ColorKey key;
        const bool keyed = !Failed(mSurface->GetColorKey(DDCKEY_SRCBLT, key));
        // An adopted surface may differ in size from the image.
        const int rows = std::min(mHeight, mSurface->GetHeight());
        const int columns = std::min(mWidth, mSurface->GetWidth());
        for (int y = 0; y < rows; ++y) {
            const uint8_t* row = mLockedDesc.pixels + size_t(y) * size_t(mLockedDesc.pitch);
            uint32_t* out = pixels.get() + size_t(y) * size_t(mWidth);
            for (int x = 0; x < columns; ++x) {
                const uint32_t v = ReadWord(row + size_t(x) * size_t(bytes), bytes);
                // Keyed pixels were transparent: they come back so.
                out[x] = (keyed && v >= key.low && v <= key.high) ? 0 : layout.Unpack(v);
            }
        }
    }
    UnlockSurface();
    // Kept, so later calls return it without locking the surface again.
    mPixels = std::move(pixels);
    return mPixels.get();
}

bool DDImage::ReadSurfaceRect(const Rect& rect, std::vector<uint32_t>& out)
{
    // An empty rectangle fails before the surface routine begins.
    if (rect.mWidth <= 0 || rect.mHeight <= 0 || !BeginSurfaceRoutine(true))
        return false;
    const PixelFormat& format = mLockedDesc.format;
    // The rectangle must lie wholly inside the locked surface; otherwise out is left untouched.
    const bool readable = (format.bitsPerPixel == 16 || format.bitsPerPixel == 32) && rect.mX >= 0 && rect.mY >= 0 &&
                          rect.mX + rect.mWidth <= mLockedDesc.width && rect.mY + rect.mHeight <= mLockedDesc.height;
    if (readable) {
        const ChannelLayout layout(format);
        const int bytes = format.BytesPerPixel();
        out.resize(size_t(rect.mWidth) * size_t(rect.mHeight));
        for (int y = 0; y < rect.mHeight; ++y) {
            const uint8_t* row = mLockedDesc.pixels + size_t(rect.mY + y) * size_t(mLockedDesc.pitch) +
                                 size_t(rect.mX) * size_t(bytes);
            for (int x = 0; x < rect.mWidth; ++x)
                out[size_t(y) * size_t(rect.mWidth) + size_t(x)] =
                    layout.Unpack(ReadWord(row + size_t(x) * size_t(bytes), bytes));
        }
    }
    EndSurfaceRoutine();
    return readable;
}

void DDImage::DeleteSurface()
{
    if (!mSurface)
        return;
    // The surface is read back only when no palette form, pixel copy or texture grid still holds
    // the picture.
    if (!mPalette && !mPixels && !mTextureGrid)
        GetPixels();
    ReleaseSurface();
}

void DDImage::FreeMemoryCopies()
{
    // Only a surface that holds the picture may be its one copy.
    if (!mSurface)
        return;
    // Called after the surface was drawn on.
    MarkContentChanged();
    mPixels.reset();
    mDisplayFormatData.reset();
    mRunLengthAlphaData.reset();
    mRunLengthAdditiveData.reset();
    FreePaletteForm();
}

bool DDImage::LockSurface()
{
    // The 3-D draw target is never locked; its drawing goes through the device.
    if (Is3DDrawTarget())
        return false;
    // Whoever locks may write.
    MarkContentChanged();
    if (mLockCount == 0) {
        mLockedDesc = SurfaceDesc{};
        // BuildSurface calls this while mSurface is already set, so GetSurface returns that
        // surface and does not recurse.
        Surface* surface = GetSurface();
        if (!surface || Failed(surface->Lock(nullptr, mLockedDesc, DDLOCK_WAIT)))
            return false;
    }
    // Counted only after a successful lock, so every true result needs one UnlockSurface.
    ++mLockCount;
    return true;
}

bool DDImage::UnlockSurface()
{
    // An unbalanced call returns false and leaves the count at 0.
    if (Is3DDrawTarget() || mLockCount <= 0)
        return false;
    if (--mLockCount == 0 && mSurface)
        mSurface->Unlock();
    return true;
}

void DDImage::AttachSurface(SurfacePtr surface)
{
    // A null surface leaves the image with no surface and not adopted.
    ReleaseSurface();
    if (!surface)
        return;
    mSurface = std::move(surface);
    mAdopted = true;
    // The surface is the picture now; memory forms of another size would
    // be read past their end.
    FreeMemoryCopies();
    // The size is taken only after the old memory forms are gone.
    mWidth = mSurface->GetWidth();
    mHeight = mSurface->GetHeight();
    mSurfaceOnly = false;
}

void DDImage::ReleaseBits()
{
    // Adopted images keep both the surface and their memory forms.
    if (mAdopted)
        return;
    mReleaseBitsWish = true;
    ScanAlphaFlags();
    if (mApplication && mApplication->Is3DAccelerated()) {
        // The pictures go to textures: the surface is read back and dropped.
        DeleteSurface();
        MemoryImage::ReleaseBits();
    } else if (mSurfaceWanted && BuildSurface()) {
        mPixels.reset();
        FreePaletteForm(); // the surface is the only copy
    } else {
        MemoryImage::ReleaseBits();
    }
}

void DDImage::FreeDerivedDataAndTextures()
{
    // An adopted surface is the screen's own, so neither it nor the derived data is freed.
    if (mAdopted)
        return;
    MemoryImage::FreeDerivedDataAndTextures();
    DeleteSurface();
}

void DDImage::ReapplyCompaction()
{
    MemoryImage::ReapplyCompaction();
    // A wanted surface is rebuilt from the compacted picture.
    if (mSurfaceWanted)
        BuildSurface();
}

void DDImage::MarkBitsChanged()
{
    MemoryImage::MarkBitsChanged();
    // The pixels are the new master; an adopted surface is the screen's own
    // and stays until the image goes.
    if (!mAdopted)
        ReleaseSurface();
}

void DDImage::ScanAlphaFlags()
{
    // While a surface exists the flags stay as they are; a rescan would need the pixels.
    if (mSurface)
        return;
    MemoryImage::ScanAlphaFlags();
}

void DDImage::FreeDisplayData()
{
    // Adopted images keep their display data and surface.
    if (mAdopted)
        return;
    MemoryImage::FreeDisplayData();
    DeleteSurface();
}

void DDImage::CreateEmpty(int width, int height)
{
    mPixels.reset();
    FreePaletteForm(); // a palette form of the old size would be read as the new picture
    // Negative sizes become 0. MarkBitsChanged then drops any surface that was not adopted.
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    MarkBitsChanged();
}

bool DDImage::ConvertToPalette()
{
    if (!MemoryImage::ConvertToPalette())
        return false;
    // The surface goes only after the palette conversion has succeeded.
    DeleteSurface();
    return true;
}

void DDImage::SetWantVideoMemory(bool want)
{
    if (want == mWantVideoMemory)
        return;
    mWantVideoMemory = want;
    // The picture is read back first so that dropping the surface loses nothing; the next
    // BuildSurface uses the new memory kind.
    GetPixels();
    DeleteSurface();
}

void DDImage::EnsureSurface()
{
    BuildSurface();
}

void DDImage::SetColourKeyFromCorner()
{
    if (!LockSurface())
        return;
    // The corner is read only from a 16- or 32-bit surface with a non-empty picture.
    const bool any = mLockedDesc.pixels && mWidth > 0 && mHeight > 0 &&
                     (mLockedDesc.format.bitsPerPixel == 16 || mLockedDesc.format.bitsPerPixel == 32);
    // The raw word in the surface's own format becomes the key, with no conversion.
    const uint32_t corner = any ? ReadWord(mLockedDesc.pixels, mLockedDesc.format.BytesPerPixel()) : 0;
    UnlockSurface();
    if (!any)
        return;
    const ColorKey key{corner, corner};
    mSurface->SetColorKey(DDCKEY_SRCBLT, &key);
    mColourKeyed = true;
}

DDImage* SharedImageHandle::GetDDImage() const
{
    // Null without an entry, or when the shared image is not a DDImage.
    return mEntry ? dynamic_cast<DDImage*>(mEntry->mImage) : nullptr;
}

} // namespace Jorl
