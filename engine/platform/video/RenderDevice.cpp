/*
 * Keeps the CPU side of device textures: format tables, a texel copy that can be dropped after
 * upload and rebuilt when needed, and conversion of texels to 32-bit ARGB. A DeviceTexture
 * registers in its RenderDevice's set under mTexturesLock and removes itself on destruction. The
 * device's destructor detaches all remaining textures and clears their device pointers, after
 * which Unlock and SetPalette no longer upload. Lock hands out the copy, and Unlock uploads it
 * after write locks, dropping it if the texture is copy-on-demand.
 */
#include "engine/platform/video/RenderDevice.h"

#include <cstring>

namespace Jorl::Platform {

// Zero marks an unknown format: its buffer is empty and Lock refuses it.
int BytesPerTexel(TextureFormat format)
{
    switch (format) {
    case TEXTUREFORMAT_A8R8G8B8:
        return 4;
    case TEXTUREFORMAT_A4R4G4B4:
    case TEXTUREFORMAT_R5G6B5:
        return 2;
    case TEXTUREFORMAT_P8:
        return 1;
    default:
        return 0;
    }
}

// Unknown formats return a default-constructed TexturePixelFormat.
TexturePixelFormat PixelFormatForTexture(TextureFormat format)
{
    TexturePixelFormat pf;
    switch (format) {
    case TEXTUREFORMAT_A8R8G8B8:
        pf = {TexturePixelFormat::kRGB | TexturePixelFormat::kAlphaPixels, 32, 0xFF000000u, 0x00FF0000u,
              0x0000FF00u, 0x000000FFu};
        break;
    case TEXTUREFORMAT_A4R4G4B4:
        pf = {TexturePixelFormat::kRGB | TexturePixelFormat::kAlphaPixels, 16, 0xF000u, 0x0F00u, 0x00F0u,
              0x000Fu};
        break;
    case TEXTUREFORMAT_R5G6B5:
        pf = {TexturePixelFormat::kRGB, 16, 0, 0xF800u, 0x07E0u, 0x001Fu};
        break;
    case TEXTUREFORMAT_P8:
        pf = {TexturePixelFormat::kRGB | TexturePixelFormat::kPaletteIndexed8, 8, 0, 0, 0, 0};
        break;
    default:
        break;
    }
    return pf;
}

TextureFormat TextureFormatOfPixelFormat(const TexturePixelFormat& format)
{
    // Flags, bit count and all four masks must match exactly. A 16-bit layout with a 0x7C00 red
    // mask therefore matches none of these.
    for (TextureFormat code : {TEXTUREFORMAT_A8R8G8B8, TEXTUREFORMAT_A4R4G4B4, TEXTUREFORMAT_R5G6B5}) {
        TexturePixelFormat pf = PixelFormatForTexture(code);
        if (format.flags == pf.flags && format.bitCount == pf.bitCount && format.alphaMask == pf.alphaMask &&
            format.redMask == pf.redMask && format.greenMask == pf.greenMask && format.blueMask == pf.blueMask)
            return code;
    }
    TexturePixelFormat p8 = PixelFormatForTexture(TEXTUREFORMAT_P8);
    // P8 is tried last and matched on flags and bit count only, so its masks are ignored.
    if (format.flags == p8.flags && format.bitCount == p8.bitCount)
        return TEXTUREFORMAT_P8;
    return TEXTUREFORMAT_NONE;
}

DevicePalette::DevicePalette(const uint32_t* entries)
{
    // Copies exactly sizeof(mEntries) bytes, so the caller must supply that many.
    std::memcpy(mEntries, entries, sizeof(mEntries));
}

// Negative sizes clamp to 0. The copy is allocated and zeroed up front, so a new texture keeps its
// copy until MakeCopyOnDemand.
DeviceTexture::DeviceTexture(RenderDevice* device, int width, int height, TextureFormat format)
    : mDevice(device), mWidth(width > 0 ? width : 0), mHeight(height > 0 ? height : 0), mFormat(format),
      mTexels(size_t(mWidth) * size_t(mHeight) * size_t(BytesPerTexel(format)), 0)
{
    // A texture made without a device is never registered.
    if (mDevice) {
        std::lock_guard<std::mutex> hold(mDevice->mTexturesLock);
        mDevice->mTextures.insert(this);
    }
}

DeviceTexture::~DeviceTexture()
{
    if (mDevice) {
        std::lock_guard<std::mutex> hold(mDevice->mTexturesLock);
        mDevice->mTextures.erase(this);
    }
}

void DeviceTexture::MakeCopyOnDemand()
{
    mCopyOnDemand = true;
    // The copy is freed at once and rebuilt by Copy on next access.
    DropCopy();
}

void DeviceTexture::KeepCopy()
{
    // Order matters: Copy runs while still on demand so a dropped copy is rebuilt first. Clearing
    // the flag first would leave the buffer empty for good.
    Copy();
    mCopyOnDemand = false;
}

void DeviceTexture::DropCopy()
{
    if (mCopyOnDemand)
        std::vector<uint8_t>().swap(mTexels);
}

uint8_t* DeviceTexture::Copy()
{
    const size_t bytes = size_t(mWidth) * size_t(mHeight) * size_t(BytesPerTexel(mFormat));
    // Rebuilds only a dropped copy; a zero-sized texture never calls FillCopy.
    if (mCopyOnDemand && mTexels.empty() && bytes > 0) {
        mTexels.assign(bytes, 0);
        FillCopy(mTexels.data());
    }
    return mTexels.data();
}

Result DeviceTexture::Lock(LockMode mode, uint8_t** bits, int* pitch)
{
    // Only one lock at a time; a second returns D3DERR_TEXTURE_LOCKED.
    if (mLocked)
        return D3DERR_TEXTURE_LOCKED;
    // Refused before the lock state changes, so the texture stays unlocked.
    if (mWidth == 0 || mHeight == 0 || BytesPerTexel(mFormat) == 0)
        return DDERR_INVALIDPARAMS;
    mLocked = true;
    mLockMode = mode;
    *bits = Copy();
    *pitch = Pitch();
    return D3D_OK;
}

Result DeviceTexture::LockWords(uint8_t** /*bits*/, int* /*pitch*/)
{
    return DDERR_UNSUPPORTED;
}

Result DeviceTexture::Unlock()
{
    if (!mLocked)
        return D3DERR_TEXTURE_NOT_LOCKED;
    mLocked = false;
    // Read locks and detached textures skip the upload. A failed upload keeps the copy, so the
    // written texels survive.
    const Result result = mLockMode == LockMode::Write && mDevice ? Upload() : D3D_OK;
    // The backend holds what was written (or read); the copy goes.
    if (result == D3D_OK)
        DropCopy();
    return result;
}

Result DeviceTexture::SetPalette(DevicePalette* palette)
{
    if (mFormat != TEXTUREFORMAT_P8)
        return D3DERR_CONFLICTINGTEXTUREPALETTE;
    // Setting the same palette again skips the upload. A null palette is accepted, and
    // TexelsToArgb then yields opaque black.
    if (palette == mPalette)
        return D3D_OK;
    mPalette = palette;
    return mDevice ? Upload() : D3D_OK;
}

RenderDevice::~RenderDevice()
{
    DetachTextures();
}

int RenderDevice::TextureCount()
{
    std::lock_guard<std::mutex> hold(mTexturesLock);
    return int(mTextures.size());
}

void RenderDevice::DetachTextures()
{
    std::set<DeviceTexture*> textures;
    {
        std::lock_guard<std::mutex> hold(mTexturesLock);
        // The set is taken out under the lock and walked after it is released, so DetachFromDevice
        // may take mTexturesLock without deadlocking. Clearing mDevice stops the texture's
        // destructor, Unlock and SetPalette from reaching the device.
        textures.swap(mTextures);
    }
    for (DeviceTexture* texture : textures) {
        texture->DetachFromDevice();
        texture->mDevice = nullptr;
    }
}

namespace {

// Every 5-6-5 upload widens each texel, so the loop is built for wide
// vectors as well where the processor has them (same integer steps). The
// choice is made at the first call, not by a load-time resolver: code run
// before the sanitizers' runtimes start crashes under them.
__attribute__((always_inline)) inline void WidenRgb565Loop(const uint8_t* texels, int count, uint32_t* out)
{
    for (int i = 0; i < count; ++i) {
        uint16_t t;
        std::memcpy(&t, texels + 2 * i, 2);
        uint32_t r = (t >> 11) & 31, g = (t >> 5) & 63, b = t & 31;
        // Each channel's high bits are repeated into its low bits, so 0 stays 0 and the maximum
        // becomes 255. For example, 0xFFFF gives 31, 63 and 31, which widen to 255, 255 and 255.
        r = (r << 3) | (r >> 2);
        g = (g << 2) | (g >> 4);
        b = (b << 3) | (b >> 2);
        // 5-6-5 has no alpha, so every texel is made opaque.
        out[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The same loop compiled with AVX2 enabled; called only after the runtime check.
__attribute__((target("avx2"))) void WidenRgb565Avx2(const uint8_t* texels, int count, uint32_t* out)
{
    WidenRgb565Loop(texels, count, out);
}
#endif

void WidenRgb565(const uint8_t* texels, int count, uint32_t* out)
{
#if defined(__x86_64__) || defined(__i386__)
    // A function-local static is initialised once, even when several threads call at the same
    // time.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    if (avx2) {
        WidenRgb565Avx2(texels, count, out);
        return;
    }
#endif
    WidenRgb565Loop(texels, count, out);
}

} // namespace

// `out` must hold `count` words, and `texels` must hold `count` texels of the format.
void TexelsToArgb(const uint8_t* texels, TextureFormat format, const DevicePalette* palette, int count,
                  uint32_t* out)
{
    switch (format) {
    case TEXTUREFORMAT_A8R8G8B8:
        // Stored 32-bit texels already are ARGB, so they are copied byte for byte.
        std::memcpy(out, texels, size_t(count) * 4);
        break;
    case TEXTUREFORMAT_A4R4G4B4:
        for (int i = 0; i < count; ++i) {
            uint16_t t;
            std::memcpy(&t, texels + 2 * i, 2);
            uint32_t a = (uint32_t(t) >> 12) & 15, r = (t >> 8) & 15, g = (t >> 4) & 15, b = t & 15;
            // Multiplying by 17 repeats the nibble: 0xF gives 255, 0x8 gives 136.
            out[i] = ((a * 17) << 24) | ((r * 17) << 16) | ((g * 17) << 8) | (b * 17);
        }
        break;
    case TEXTUREFORMAT_R5G6B5:
        WidenRgb565(texels, count, out);
        break;
    case TEXTUREFORMAT_P8:
        for (int i = 0; i < count; ++i)
            out[i] = palette ? palette->Entries()[texels[i]] : 0xFF000000u;
        break;
    default:
        // Unknown formats yield transparent black.
        for (int i = 0; i < count; ++i)
            out[i] = 0;
        break;
    }
}

} // namespace Jorl::Platform
