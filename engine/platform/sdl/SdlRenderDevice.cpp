#include "engine/platform/sdl/SdlRenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Jorl::Platform {
namespace {

SDL_BlendMode SdlBlend(BlendMode mode)
{
    return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

SDL_Color SdlColor(uint32_t argb)
{
    return SDL_Color{Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24)};
}

// The pixel whose centre is nearest; halves go right and down.
int PixelOf(float v)
{
    return int(std::floor(v + 0.5f));
}

} // namespace

// SDL's streaming buffer keeps what was written (every renderer on this
// platform keeps a streaming texture's pixels in memory), so it is where
// the texels are kept: the texture's own copy is made from it only when a
// lock or a test asks for the texels.
class SdlRenderDevice::Texture final : public DeviceTexture {
public:
    Texture(SdlRenderDevice* device, int width, int height, TextureFormat format, SDL_Texture* texture)
        : DeviceTexture(device, width, height, format), mOwner(device), mTexture(texture)
    {
        // The SDL texture starts undefined; the texels start as zero.
        if (ClearSdl())
            MakeCopyOnDemand();
        else
            Upload();
    }

    ~Texture() override
    {
        if (mOwner && mOwner->mTexture == this)
            mOwner->mTexture = nullptr;
        if (mTexture)
            SDL_DestroyTexture(mTexture);
    }

    SDL_Texture* Sdl() const { return mTexture; }

    size_t BackendBytes() const override { return mTexture ? size_t(Width()) * size_t(Height()) * 4 : 0; }

    // 8-8-8-8 texels are SDL's own layout: a write lock hands out the
    // streaming texture's buffer, so an upload is the caller's one write.
    // Other formats are written into the texel copy and converted into
    // SDL's buffer on unlock.
    Result Lock(LockMode mode, uint8_t** bits, int* pitch) override
    {
        if (mode == LockMode::Write && Format() == TEXTUREFORMAT_A8R8G8B8 && LockSdl(bits, pitch))
            return D3D_OK;
        return DeviceTexture::Lock(mode, bits, pitch);
    }

    // SDL's buffer holds every format as 8-8-8-8 words: 5-6-5 texels are
    // written there widened, and the copy narrowed back when wanted.
    Result LockWords(uint8_t** bits, int* pitch) override
    {
        if (Format() != TEXTUREFORMAT_A8R8G8B8 && Format() != TEXTUREFORMAT_R5G6B5)
            return DDERR_UNSUPPORTED;
        if (IsLocked())
            return D3DERR_TEXTURE_LOCKED;
        return LockSdl(bits, pitch) ? D3D_OK : DDERR_SURFACELOST;
    }

    Result Unlock() override
    {
        if (!mDirectLock)
            return DeviceTexture::Unlock();
        mDirectLock = false;
        SDL_UnlockTexture(mTexture);
        SetLockState(false, LockMode::Write);
        return D3D_OK;
    }

    Result Upload() override
    {
        if (!mTexture)
            return DDERR_SURFACELOST;
        const uint8_t* texels = Texels();
        void* pixels = nullptr;
        int sdlPitch = 0;
        if (SDL_LockTexture(mTexture, nullptr, &pixels, &sdlPitch) != 0)
            return D3DERR_TEXTURE_LOAD_FAILED;
        for (int y = 0; y < Height(); ++y)
            TexelsToArgb(texels + size_t(y) * size_t(Pitch()), Format(), GetPalette(), Width(),
                         reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(sdlPitch)));
        SDL_UnlockTexture(mTexture);
        return D3D_OK;
    }

protected:
    // SDL's words narrowed back: each channel's top bits are the texel's
    // (TexelsToArgb widens by repeating them).
    void FillCopy(uint8_t* texels) override
    {
        void* pixels = nullptr;
        int sdlPitch = 0;
        if (!mTexture || SDL_LockTexture(mTexture, nullptr, &pixels, &sdlPitch) != 0)
            return;
        for (int y = 0; y < Height(); ++y) {
            const uint8_t* from = static_cast<const uint8_t*>(pixels) + size_t(y) * size_t(sdlPitch);
            uint8_t* to = texels + size_t(y) * size_t(Pitch());
            if (Format() == TEXTUREFORMAT_A8R8G8B8) {
                std::memcpy(to, from, size_t(Pitch()));
                continue;
            }
            for (int x = 0; x < Width(); ++x) {
                uint32_t word;
                std::memcpy(&word, from + size_t(x) * 4, 4);
                const uint16_t texel =
                    Format() == TEXTUREFORMAT_A4R4G4B4
                        ? uint16_t(((word >> 16) & 0xF000u) | ((word >> 12) & 0x0F00u) | ((word >> 8) & 0x00F0u) |
                                   ((word >> 4) & 0x000Fu))
                        : uint16_t(((word >> 8) & 0xF800u) | ((word >> 5) & 0x07E0u) | ((word >> 3) & 0x001Fu));
                std::memcpy(to + size_t(x) * 2, &texel, 2);
            }
        }
        SDL_UnlockTexture(mTexture);
    }

    void DetachFromDevice() override
    {
        if (mDirectLock) {
            SDL_UnlockTexture(mTexture);
            mDirectLock = false;
        }
        KeepCopy();
        if (mTexture)
            SDL_DestroyTexture(mTexture);
        mTexture = nullptr;
        mOwner = nullptr;
    }

private:
    // SDL's buffer as the open write lock; false when SDL cannot lock.
    bool LockSdl(uint8_t** bits, int* pitch)
    {
        if (IsLocked() || !mTexture)
            return false;
        void* pixels = nullptr;
        int sdlPitch = 0;
        if (SDL_LockTexture(mTexture, nullptr, &pixels, &sdlPitch) != 0)
            return false;
        SetLockState(true, LockMode::Write);
        mDirectLock = true;
        // A copy made before would miss what is written now.
        DropCopy();
        *bits = static_cast<uint8_t*>(pixels);
        *pitch = sdlPitch;
        return true;
    }

    // Every texel of SDL's buffer zero; false when SDL cannot lock it.
    bool ClearSdl()
    {
        void* pixels = nullptr;
        int sdlPitch = 0;
        if (!mTexture || SDL_LockTexture(mTexture, nullptr, &pixels, &sdlPitch) != 0)
            return false;
        for (int y = 0; y < Height(); ++y)
            std::memset(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(sdlPitch), 0, size_t(Width()) * 4);
        SDL_UnlockTexture(mTexture);
        return true;
    }

    SdlRenderDevice* mOwner;
    SDL_Texture* mTexture;
    bool mDirectLock = false; // the open write lock is SDL's buffer
};

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::Create(SDL_Renderer* renderer, int width, int height,
                                                         std::string& error)
{
    if (!renderer || width <= 0 || height <= 0) {
        error = "no renderer or an empty target";
        return nullptr;
    }
    if (!SDL_RenderTargetSupported(renderer)) {
        error = "the renderer cannot draw into textures";
        return nullptr;
    }
    std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice(width, height));
    device->mRenderer = renderer;
    device->mTarget =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!device->mTarget) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        device->mName = std::string("sdl ") + (info.name ? info.name : "?");
        device->mMaxTextureWidth = info.max_texture_width;
        device->mMaxTextureHeight = info.max_texture_height;
        device->mSoftwareRenderer = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    device->mViewport = {0, 0, width, height};
    if (!device->MakeTargetCurrent()) {
        error = SDL_GetError();
        return nullptr;
    }
    device->LeaveTarget();
    return device;
}

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::CreateSoftware(int width, int height, std::string& error)
{
    if (width <= 0 || height <= 0) {
        error = "an empty target";
        return nullptr;
    }
    std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice(width, height));
    device->mSurface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!device->mSurface) {
        error = SDL_GetError();
        return nullptr;
    }
    device->mRenderer = SDL_CreateSoftwareRenderer(device->mSurface);
    if (!device->mRenderer) {
        error = SDL_GetError();
        return nullptr;
    }
    device->mOwnsRenderer = true;
    device->mSoftwareRenderer = true;
    device->mName = "sdl software";
    device->mViewport = {0, 0, width, height};
    device->MakeTargetCurrent();
    return device;
}

SdlRenderDevice::~SdlRenderDevice()
{
    LoseRenderer();
    if (mOnDelete)
        mOnDelete();
}

void SdlRenderDevice::LoseRenderer()
{
    DetachTextures();
    mTexture = nullptr;
    mInScene = false;
    if (mTarget) {
        if (SDL_GetRenderTarget(mRenderer) == mTarget)
            SDL_SetRenderTarget(mRenderer, nullptr);
        SDL_DestroyTexture(mTarget);
        mTarget = nullptr;
    }
    if (mOwnsRenderer && mRenderer)
        SDL_DestroyRenderer(mRenderer);
    mRenderer = nullptr;
    if (mSurface)
        SDL_FreeSurface(mSurface);
    mSurface = nullptr;
}

void SdlRenderDevice::LeaveTarget()
{
    if (mRenderer && mTarget && !mInScene && SDL_GetRenderTarget(mRenderer) == mTarget) {
        SDL_SetRenderTarget(mRenderer, nullptr);
        mClipApplied = false;
    }
}

bool SdlRenderDevice::MakeTargetCurrent()
{
    if (!mRenderer)
        return false;
    if (mTarget) {
        if (SDL_GetRenderTarget(mRenderer) == mTarget && mClipApplied)
            return true;
        // Switching targets resets the viewport and the clipping.
        if (SDL_GetRenderTarget(mRenderer) != mTarget && SDL_SetRenderTarget(mRenderer, mTarget) != 0)
            return false;
    } else if (mClipApplied) {
        return true;
    }
    // Coordinates stay those of the whole target; the viewport only clips.
    SDL_RenderSetViewport(mRenderer, nullptr);
    SDL_Rect clip{mViewport.x, mViewport.y, mViewport.width, mViewport.height};
    SDL_RenderSetClipRect(mRenderer, &clip);
    mClipApplied = true;
    return true;
}

Result SdlRenderDevice::GetCaps(DeviceCaps& caps)
{
    caps = DeviceCaps{};
    caps.minTextureWidth = 1;
    caps.minTextureHeight = 1;
    // A renderer without a stated limit (the software one) takes any size.
    caps.maxTextureWidth = mMaxTextureWidth > 0 ? mMaxTextureWidth : 4096;
    caps.maxTextureHeight = mMaxTextureHeight > 0 ? mMaxTextureHeight : 4096;
    caps.maxTextureAspectRatio = 0;
    caps.textureCaps = 0;
    return D3D_OK;
}

std::vector<TexturePixelFormat> SdlRenderDevice::EnumTextureFormats()
{
    return {PixelFormatForTexture(TEXTUREFORMAT_A8R8G8B8), PixelFormatForTexture(TEXTUREFORMAT_A4R4G4B4),
            PixelFormatForTexture(TEXTUREFORMAT_R5G6B5)};
}

Result SdlRenderDevice::SetViewport(const Viewport& viewport)
{
    if (!mRenderer)
        return DDERR_SURFACELOST;
    // Clipped to the target, which the viewport may exceed (a window
    // larger than the frame).
    int left = viewport.x < 0 ? 0 : viewport.x;
    int top = viewport.y < 0 ? 0 : viewport.y;
    int right = viewport.x + viewport.width < mWidth ? viewport.x + viewport.width : mWidth;
    int bottom = viewport.y + viewport.height < mHeight ? viewport.y + viewport.height : mHeight;
    if (right < left)
        right = left;
    if (bottom < top)
        bottom = top;
    mViewport = {left, top, right - left, bottom - top};
    mClipApplied = false;
    return D3D_OK;
}

Result SdlRenderDevice::SetRenderTarget()
{
    return MakeTargetCurrent() ? D3D_OK : DDERR_SURFACELOST;
}

Result SdlRenderDevice::BeginScene()
{
    if (mInScene)
        return D3DERR_SCENE_IN_SCENE;
    if (!MakeTargetCurrent())
        return D3DERR_SCENE_BEGIN_FAILED;
    mInScene = true;
    return D3D_OK;
}

Result SdlRenderDevice::EndScene()
{
    if (!mInScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    mInScene = false;
    if (!mRenderer)
        return DDERR_SURFACELOST;
    const int rc = SDL_RenderFlush(mRenderer);
    LeaveTarget();
    return rc == 0 ? D3D_OK : D3DERR_SCENE_END_FAILED;
}

Result SdlRenderDevice::Clear(uint32_t argb)
{
    if (!MakeTargetCurrent())
        return DDERR_SURFACELOST;
    SDL_Color c = SdlColor(argb);
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(mRenderer, c.r, c.g, c.b, c.a);
    SDL_Rect rect{mViewport.x, mViewport.y, mViewport.width, mViewport.height};
    int rc = SDL_RenderFillRect(mRenderer, &rect);
    SDL_SetRenderDrawBlendMode(mRenderer, SdlBlend(mBlend));
    LeaveTarget();
    return rc == 0 ? D3D_OK : DDERR_GENERIC;
}

Result SdlRenderDevice::SetBlendMode(BlendMode mode)
{
    mBlend = mode;
    if (!mRenderer)
        return DDERR_SURFACELOST;
    return SDL_SetRenderDrawBlendMode(mRenderer, SdlBlend(mode)) == 0 ? D3D_OK : D3DERR_CONFLICTINGRENDERSTATE;
}

Result SdlRenderDevice::SetFilter(TextureFilter filter)
{
    mFilter = filter;
    return D3D_OK;
}

Result SdlRenderDevice::SetTexture(DeviceTexture* texture)
{
    if (!texture) {
        mTexture = nullptr;
        return D3D_OK;
    }
    auto* t = dynamic_cast<Texture*>(texture);
    if (!t || !t->Sdl())
        return DDERR_INVALIDOBJECT;
    mTexture = t;
    return D3D_OK;
}

Result SdlRenderDevice::DrawPrimitive(PrimitiveType type, const ScreenVertex* vertices, int count)
{
    if (!mInScene || !mRenderer)
        return D3DERR_SCENE_NOT_IN_SCENE;
    if (count < 0 || (count > 0 && !vertices))
        return DDERR_INVALIDPARAMS;
    // The window's presenter may have taken the renderer meanwhile.
    if (!MakeTargetCurrent())
        return DDERR_SURFACELOST;
    if (type == PrimitiveType::LineStrip)
        return DrawLines(vertices, count);

    std::vector<SDL_Vertex> points(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const ScreenVertex& v = vertices[i];
        points[size_t(i)] = SDL_Vertex{SDL_FPoint{v.x + 0.5f, v.y + 0.5f}, SdlColor(v.diffuse), SDL_FPoint{v.u, v.v}};
    }
    std::vector<int> indices;
    switch (type) {
    case PrimitiveType::TriangleList:
        for (int i = 0; i + 2 < count; i += 3)
            indices.insert(indices.end(), {i, i + 1, i + 2});
        break;
    case PrimitiveType::TriangleStrip:
        for (int i = 0; i + 2 < count; ++i)
            indices.insert(indices.end(), {i, i + 1, i + 2});
        break;
    case PrimitiveType::TriangleFan:
        for (int i = 1; i + 1 < count; ++i)
            indices.insert(indices.end(), {0, i, i + 1});
        break;
    case PrimitiveType::LineStrip:
        break;
    }
    if (indices.empty())
        return D3D_OK;

    SDL_Texture* texture = mTexture ? mTexture->Sdl() : nullptr;
    if (texture) {
        SDL_SetTextureBlendMode(texture, SdlBlend(mBlend));
        SDL_SetTextureScaleMode(texture,
                                mFilter == TextureFilter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    } else {
        SDL_SetRenderDrawBlendMode(mRenderer, SdlBlend(mBlend));
    }
    if (!mSoftwareRenderer) {
        if (SDL_RenderGeometry(mRenderer, texture, points.data(), count, indices.data(), int(indices.size())) != 0)
            return DDERR_GENERIC;
        return D3D_OK;
    }
    // SDL's software renderer maps a triangle's texture span one texel
    // short and mistakes the orientation of some textured rectangles. A
    // textured rectangle whose texture runs along its sides is drawn as a
    // copy, which is exact; every other triangle goes alone, so SDL does not
    // try to take two of them for a rectangle.
    if (texture && count == 4 && type != PrimitiveType::TriangleList && CopyRectangle(type, vertices))
        return D3D_OK;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        if (SDL_RenderGeometry(mRenderer, texture, points.data(), count, indices.data() + i, 3) != 0)
            return DDERR_GENERIC;
    return D3D_OK;
}

bool SdlRenderDevice::CopyRectangle(PrimitiveType type, const ScreenVertex* vertices)
{
    // The corners in order round the rectangle: a fan goes round, a strip's
    // last two swap. The clipper's fans may start at any corner.
    const bool fan = type == PrimitiveType::TriangleFan;
    const ScreenVertex* round[4] = {&vertices[0], &vertices[1], &vertices[fan ? 2 : 3], &vertices[fan ? 3 : 2]};
    const bool firstSideUpright = round[0]->x == round[1]->x;
    for (int i = 0; i < 4; ++i) {
        const ScreenVertex& p = *round[i];
        const ScreenVertex& q = *round[(i + 1) % 4];
        const bool upright = (i % 2 == 0) == firstSideUpright;
        // The texture runs along the sides: u changes only across, v only down.
        if (upright ? (p.x != q.x || p.u != q.u) : (p.y != q.y || p.v != q.v))
            return false;
        if (p.diffuse != q.diffuse)
            return false;
    }
    const ScreenVertex& a = *round[0];
    const ScreenVertex& c = *round[2]; // the corner across from a
    if (a.x == c.x || a.y == c.y)
        return true; // nothing to cover

    // The pixels whose centres lie inside, the left and top edges included:
    // a vertex at (0, 0) is the first pixel's centre. Rectangles that meet
    // share the edge and so neither miss nor double a pixel, whatever the
    // edge's fraction (the clipper leaves edges on pixel centres).
    const float left = std::min(a.x, c.x), right = std::max(a.x, c.x);
    const float top = std::min(a.y, c.y), bottom = std::max(a.y, c.y);
    const int x0 = int(std::ceil(left)), x1 = int(std::ceil(right));
    const int y0 = int(std::ceil(top)), y1 = int(std::ceil(bottom));
    if (x1 <= x0 || y1 <= y0)
        return true;

    // The texels under those pixels: the texture coordinate at the outer
    // edges of the first and last pixel, in texels.
    const int w = mTexture->Width();
    const int h = mTexture->Height();
    const float uLeft = (a.x == left ? a.u : c.u) * float(w), uRight = (a.x == left ? c.u : a.u) * float(w);
    const float vTop = (a.y == top ? a.v : c.v) * float(h), vBottom = (a.y == top ? c.v : a.v) * float(h);
    const float perPixelX = (uRight - uLeft) / (right - left);
    const float perPixelY = (vBottom - vTop) / (bottom - top);
    const float s0 = uLeft + (float(x0) - 0.5f - left) * perPixelX;
    const float s1 = uLeft + (float(x1) - 0.5f - left) * perPixelX;
    const float t0 = vTop + (float(y0) - 0.5f - top) * perPixelY;
    const float t1 = vTop + (float(y1) - 0.5f - top) * perPixelY;
    SDL_Rect src{int(std::lround(std::min(s0, s1))), int(std::lround(std::min(t0, t1))), 0, 0};
    src.w = int(std::lround(std::max(s0, s1))) - src.x;
    src.h = int(std::lround(std::max(t0, t1))) - src.y;
    if (src.x < 0 || src.y < 0 || src.x + src.w > w || src.y + src.h > h)
        return false;
    if (src.w <= 0 || src.h <= 0)
        return false;
    const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    int flip = SDL_FLIP_NONE;
    if (perPixelX < 0)
        flip |= SDL_FLIP_HORIZONTAL;
    if (perPixelY < 0)
        flip |= SDL_FLIP_VERTICAL;
    SDL_Texture* texture = mTexture->Sdl();
    SDL_Color colour = SdlColor(a.diffuse);
    SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(texture, colour.a);
    int rc = SDL_RenderCopyEx(mRenderer, texture, &src, &dst, 0.0, nullptr, SDL_RendererFlip(flip));
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    return rc == 0;
}

// Each line covers the pixels from its start up to, not including, its
// end, so joined lines touch each pixel once and blend it once.
Result SdlRenderDevice::DrawLines(const ScreenVertex* vertices, int count)
{
    if (count < 2)
        return D3D_OK;
    std::vector<SDL_FPoint> pixels;
    for (int i = 1; i < count; ++i) {
        int x0 = PixelOf(vertices[i - 1].x), y0 = PixelOf(vertices[i - 1].y);
        int x1 = PixelOf(vertices[i].x), y1 = PixelOf(vertices[i].y);
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        while (x0 != x1 || y0 != y1) {
            pixels.push_back(SDL_FPoint{float(x0), float(y0)});
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    if (pixels.empty())
        return D3D_OK;
    SDL_Color c = SdlColor(vertices[0].diffuse);
    SDL_SetRenderDrawBlendMode(mRenderer, SdlBlend(mBlend));
    SDL_SetRenderDrawColor(mRenderer, c.r, c.g, c.b, c.a);
    if (SDL_RenderDrawPointsF(mRenderer, pixels.data(), int(pixels.size())) != 0)
        return DDERR_GENERIC;
    return D3D_OK;
}

Result SdlRenderDevice::CreateTexture(int width, int height, TextureFormat format,
                                      std::unique_ptr<DeviceTexture>& out)
{
    out.reset();
    if (!mRenderer)
        return DDERR_SURFACELOST;
    if (format == TEXTUREFORMAT_P8 || BytesPerTexel(format) == 0)
        return DDERR_INVALIDPIXELFORMAT;
    DeviceCaps caps;
    GetCaps(caps);
    if (width < 1 || height < 1 || width > caps.maxTextureWidth || height > caps.maxTextureHeight)
        return DDERR_INVALIDPARAMS;
    SDL_Texture* texture =
        SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture)
        return DDERR_OUTOFVIDEOMEMORY;
    out = std::make_unique<Texture>(this, width, height, format, texture);
    return D3D_OK;
}

Result SdlRenderDevice::CreatePalette(const uint32_t* /*entries*/, std::unique_ptr<DevicePalette>& out)
{
    out.reset();
    return DDERR_UNSUPPORTED;
}

Result SdlRenderDevice::ReadPixels(int x, int y, int width, int height, uint32_t* out, int pitch)
{
    if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > mWidth || y + height > mHeight)
        return DDERR_INVALIDRECT;
    if (width == 0 || height == 0)
        return D3D_OK;
    if (!MakeTargetCurrent())
        return DDERR_SURFACELOST;
    SDL_Rect rect{x, y, width, height};
    const int rc = SDL_RenderReadPixels(mRenderer, &rect, SDL_PIXELFORMAT_ARGB8888, out, pitch * 4);
    LeaveTarget();
    if (rc != 0)
        return DDERR_GENERIC;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            out[size_t(row) * size_t(pitch) + size_t(col)] |= 0xFF000000u;
    return D3D_OK;
}

} // namespace Jorl::Platform
