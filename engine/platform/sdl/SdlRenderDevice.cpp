#include "engine/platform/sdl/SdlRenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

class SdlRenderDevice::Texture final : public DeviceTexture {
public:
    Texture(SdlRenderDevice* device, int width, int height, TextureFormat format, SDL_Texture* texture)
        : DeviceTexture(device, width, height, format), mOwner(device), mTexture(texture)
    {
    }

    ~Texture() override
    {
        if (mOwner && mOwner->mTexture == this)
            mOwner->mTexture = nullptr;
        if (mTexture)
            SDL_DestroyTexture(mTexture);
    }

    SDL_Texture* Sdl() const { return mTexture; }

    Result Upload() override
    {
        if (!mTexture)
            return DDERR_SURFACELOST;
        std::vector<uint32_t> argb(size_t(Width()) * size_t(Height()));
        TexelsToArgb(Texels(), Format(), GetPalette(), Width() * Height(), argb.data());
        if (SDL_UpdateTexture(mTexture, nullptr, argb.data(), Width() * 4) != 0)
            return D3DERR_TEXTURE_LOAD_FAILED;
        return D3D_OK;
    }

protected:
    void DetachFromDevice() override
    {
        if (mTexture)
            SDL_DestroyTexture(mTexture);
        mTexture = nullptr;
        mOwner = nullptr;
    }

private:
    SdlRenderDevice* mOwner;
    SDL_Texture* mTexture;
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
    // Corners in strip order: top-left, bottom-left, top-right, bottom-right
    // (or any mirror of that); a fan goes round, so its last two swap.
    const ScreenVertex& a = vertices[0];
    const ScreenVertex& b = vertices[1];
    const ScreenVertex& c = vertices[type == PrimitiveType::TriangleFan ? 3 : 2];
    const ScreenVertex& d = vertices[type == PrimitiveType::TriangleFan ? 2 : 3];
    if (a.x != b.x || c.x != d.x || a.y != c.y || b.y != d.y)
        return false;
    if (a.u != b.u || c.u != d.u || a.v != c.v || b.v != d.v)
        return false;
    if (a.diffuse != b.diffuse || a.diffuse != c.diffuse || a.diffuse != d.diffuse)
        return false;
    if (a.x == c.x || a.y == b.y)
        return true; // nothing to cover
    int w = mTexture->Width();
    int h = mTexture->Height();
    float u0 = std::min(a.u, c.u) * float(w), u1 = std::max(a.u, c.u) * float(w);
    float v0 = std::min(a.v, b.v) * float(h), v1 = std::max(a.v, b.v) * float(h);
    SDL_Rect src{int(std::lround(u0)), int(std::lround(v0)), 0, 0};
    src.w = int(std::lround(u1)) - src.x;
    src.h = int(std::lround(v1)) - src.y;
    if (src.x < 0 || src.y < 0 || src.x + src.w > w || src.y + src.h > h)
        return false;
    if (src.w <= 0 || src.h <= 0)
        return false;
    SDL_FRect dst{std::min(a.x, c.x) + 0.5f, std::min(a.y, b.y) + 0.5f, std::fabs(c.x - a.x), std::fabs(b.y - a.y)};
    int flip = SDL_FLIP_NONE;
    if ((c.x < a.x) != (c.u < a.u))
        flip |= SDL_FLIP_HORIZONTAL;
    if ((b.y < a.y) != (b.v < a.v))
        flip |= SDL_FLIP_VERTICAL;
    SDL_Texture* texture = mTexture->Sdl();
    SDL_Color colour = SdlColor(a.diffuse);
    SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(texture, colour.a);
    int rc = SDL_RenderCopyExF(mRenderer, texture, &src, &dst, 0.0, nullptr, SDL_RendererFlip(flip));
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
        SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture)
        return DDERR_OUTOFVIDEOMEMORY;
    auto t = std::make_unique<Texture>(this, width, height, format, texture);
    // The SDL texture starts undefined; the copy starts as zero.
    t->Upload();
    out = std::move(t);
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
