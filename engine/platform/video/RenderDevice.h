#pragma once
// The 3-D device as the engine's 3-D path sees it: a narrow interface over
// whatever draws triangles. It draws pre-transformed vertices (screen pixels,
// pixel centres on whole coordinates) with a diffuse colour and one texture
// coordinate set into one render target that keeps its contents across
// frames, with alpha blending always on (normal or additive), clamped
// texture addressing, no depth test and no culling. Textures keep their
// texels in memory, so they can be locked for reading as well as for
// writing: in a copy of their own, or in the backend's memory where it
// keeps them there anyway.
//
// Backends: the SDL renderer (engine/platform/sdl) and a recording device for
// tests (engine/platform/headless). Failures come back as result codes.
// A device and its textures are used by one thread at a time (the main
// thread in the program).
#include "engine/platform/system/ResultCodes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace Jorl::Platform {

// Texture formats as a bit set.
enum TextureFormat : uint32_t {
    TEXTUREFORMAT_NONE = 0,
    TEXTUREFORMAT_A8R8G8B8 = 1,
    TEXTUREFORMAT_A4R4G4B4 = 2,
    TEXTUREFORMAT_R5G6B5 = 4,
    TEXTUREFORMAT_P8 = 8, // 8-bit indices into a 256-entry palette
};

int BytesPerTexel(TextureFormat format);

// A pixel format as the device enumerates it.
struct TexturePixelFormat {
    static constexpr uint32_t kAlphaPixels = 0x01;
    static constexpr uint32_t kPaletteIndexed8 = 0x20;
    static constexpr uint32_t kRGB = 0x40;

    uint32_t flags = 0;
    uint32_t bitCount = 0;
    uint32_t alphaMask = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
};

// The pixel format of a format code, and back (TEXTUREFORMAT_NONE for a
// format that is none of the four). A format matches when its flags, bit
// count and every mask are equal; for P8 flags and bit count alone.
TexturePixelFormat PixelFormatForTexture(TextureFormat format);
TextureFormat TextureFormatOfPixelFormat(const TexturePixelFormat& format);

struct DeviceCaps {
    // Bit of textureCaps: the device can draw palettised textures with alpha.
    static constexpr uint32_t kTextureCapsAlphaPalette = 0x80;

    int minTextureWidth = 0;
    int minTextureHeight = 0;
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
    int maxTextureAspectRatio = 0; // 0: no limit
    uint32_t textureCaps = 0;
};

// A pre-transformed, pre-lit vertex: eight 32-bit fields.
struct ScreenVertex {
    float x = 0; // screen pixels
    float y = 0;
    float z = 0;
    float rhw = 1.0f;
    uint32_t diffuse = 0; // 0xAARRGGBB
    uint32_t specular = 0;
    float u = 0;
    float v = 0;

    bool operator==(const ScreenVertex&) const = default;
};
static_assert(sizeof(ScreenVertex) == 32);

enum class PrimitiveType {
    TriangleList,  // every three vertices a triangle
    TriangleStrip, // each vertex after the second closes a triangle with the two before it
    TriangleFan,   // each vertex after the second closes a triangle with the first and the one before
    LineStrip,     // each vertex after the first ends a line from the one before, end pixel excluded
};

enum class BlendMode {
    Normal,   // source x source alpha + destination x (1 - source alpha)
    Additive, // source x source alpha + destination
};

enum class TextureFilter { Point, Linear };

enum class LockMode { Read, Write };

struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class RenderDevice;

// 256 colours 0xAARRGGBB for P8 textures.
class DevicePalette {
public:
    explicit DevicePalette(const uint32_t* entries);
    virtual ~DevicePalette() = default;
    const uint32_t* Entries() const { return mEntries; }

private:
    uint32_t mEntries[256];
};

// A texture with its texels in memory, rows of Width() x BytesPerTexel bytes
// (the pitch). Locking for writing hands out that copy and uploads it on
// unlock, or, where a backend can, its own buffer with its own pitch (one
// write, no upload); locking for reading hands out the copy and uploads
// nothing. Callers honour the pitch the lock gives.
// A backend whose own memory keeps every texel (MakeCopyOnDemand) spares
// the copy: it is made from the backend's texels when a lock or Texels()
// asks for it, and let go again at the unlock, so a texture costs its
// texels once.
// Texels start as zero; 16-bit texels are host-order words. A texture may outlive its device: it then keeps its
// copy, and drawing with it is no longer possible.
class DeviceTexture {
public:
    virtual ~DeviceTexture();
    DeviceTexture(const DeviceTexture&) = delete;
    DeviceTexture& operator=(const DeviceTexture&) = delete;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    TextureFormat Format() const { return mFormat; }
    int Pitch() const { return mWidth * BytesPerTexel(mFormat); }

    // Fails while the texture is locked.
    virtual Result Lock(LockMode mode, uint8_t** bits, int* pitch);
    // A write lock on a backend that keeps its textures as pixel words
    // (0xAARRGGBB): its buffer takes each texel as the texture shows it, an
    // 8-8-8-8 texel as it is, a 5-6-5 one widened as TexelsToArgb widens it,
    // so an upload converts once. Unlock ends it. DDERR_UNSUPPORTED where
    // the backend has no such buffer or not for this format: Lock then.
    virtual Result LockWords(uint8_t** bits, int* pitch);
    // Fails when the texture is not locked.
    virtual Result Unlock();
    bool IsLocked() const { return mLocked; }

    // The palette of a P8 texture (not owned; it must outlive the texture's
    // use). Uploads again when it changes.
    virtual Result SetPalette(DevicePalette* palette);
    DevicePalette* GetPalette() const { return mPalette; }

    // The texel copy, for backends and tests (not while a write lock is
    // open); made when the backend keeps the texels, and kept until the
    // next unlock.
    const uint8_t* Texels() const { return const_cast<DeviceTexture*>(this)->Copy(); }
    // Bytes of the texel copy held now (none where the backend keeps the
    // texels and nothing asked for them).
    size_t CopyBytes() const { return mTexels.size(); }
    // Bytes the backend keeps of the texture in the process's memory,
    // beside the copy; none where it keeps the texels elsewhere.
    virtual size_t BackendBytes() const { return 0; }

protected:
    DeviceTexture(RenderDevice* device, int width, int height, TextureFormat format);
    // Brings the backend's copy up to date after a write.
    virtual Result Upload() = 0;
    // The device is going away: let go of whatever belongs to it.
    virtual void DetachFromDevice() {}
    RenderDevice* Device() const { return mDevice; }
    // For a backend whose own memory keeps the texels from now on: the copy
    // goes, and is made again through FillCopy when wanted. Its constructor
    // calls this with its memory holding zeros.
    void MakeCopyOnDemand();
    // The backend's memory no longer keeps the texels (it is going): the
    // copy is made now and kept from here on.
    void KeepCopy();
    // Writes the backend's texels into a new copy (Pitch() bytes a row).
    virtual void FillCopy(uint8_t* /*texels*/) {}
    // The copy, made where there is none.
    uint8_t* Copy();
    // Where the backend keeps the texels, the copy goes (the backend's
    // memory was written past it, or holds what it holds).
    void DropCopy();
    // For a backend's own lock and unlock: no copy is handed out or uploaded.
    void SetLockState(bool locked, LockMode mode)
    {
        mLocked = locked;
        mLockMode = mode;
    }

private:
    friend class RenderDevice;

    RenderDevice* mDevice;
    int mWidth;
    int mHeight;
    TextureFormat mFormat;
    std::vector<uint8_t> mTexels;
    bool mCopyOnDemand = false; // the backend keeps the texels; the copy is made when wanted
    DevicePalette* mPalette = nullptr;
    bool mLocked = false;
    LockMode mLockMode = LockMode::Read;
};

class RenderDevice {
public:
    RenderDevice() = default;
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    virtual const char* Name() const = 0;
    // The render target's size in pixels.
    virtual int TargetWidth() const = 0;
    virtual int TargetHeight() const = 0;

    virtual Result GetCaps(DeviceCaps& caps) = 0;
    virtual std::vector<TexturePixelFormat> EnumTextureFormats() = 0;

    // Pixels outside the viewport are not drawn.
    virtual Result SetViewport(const Viewport& viewport) = 0;
    // Drawing inside a viewport smaller than the target gives the pixels
    // drawing without it gives there.
    virtual bool ClipsExactly() const { return true; }
    // Makes the persistent render target current; fails when the device
    // cannot draw into it any more.
    virtual Result SetRenderTarget() = 0;
    virtual Result BeginScene() = 0;
    virtual Result EndScene() = 0;
    // Fills the whole viewport with the colour.
    virtual Result Clear(uint32_t argb) = 0;

    virtual Result SetBlendMode(BlendMode mode) = 0;
    virtual Result SetFilter(TextureFilter filter) = 0;
    // Null draws with the vertex colours alone; otherwise each texel is
    // multiplied by the vertex colour, alpha included.
    virtual Result SetTexture(DeviceTexture* texture) = 0;
    virtual Result DrawPrimitive(PrimitiveType type, const ScreenVertex* vertices, int count) = 0;

    // Zero texels of the format; width and height within the caps.
    virtual Result CreateTexture(int width, int height, TextureFormat format,
                                 std::unique_ptr<DeviceTexture>& out) = 0;
    virtual Result CreatePalette(const uint32_t* entries, std::unique_ptr<DevicePalette>& out) = 0;

    // Copies a rectangle of the render target as 0xFFRRGGBB words (the
    // target has no alpha of its own); pitch in words.
    virtual Result ReadPixels(int x, int y, int width, int height, uint32_t* out, int pitch) = 0;

    // Textures made by this device that still exist.
    int TextureCount();

protected:
    // Textures join their device when made and leave when deleted. Backends
    // call this first in their destructor, before they free what the
    // textures use.
    void DetachTextures();

private:
    friend class DeviceTexture;

    std::mutex mTexturesLock;
    std::set<DeviceTexture*> mTextures;
};

// Converts texels of a format into 0xAARRGGBB words, widening narrow
// channels by repeating their top bits (0xF becomes 0xFF). P8 texels look
// their colour up in the palette (black when there is none).
void TexelsToArgb(const uint8_t* texels, TextureFormat format, const DevicePalette* palette, int count,
                  uint32_t* out);

} // namespace Jorl::Platform
