// The 3-D path: uploading a 1024 x 768 image into texture pieces on SDL's
// software renderer, beside a plain SDL program uploading the same pixels
// into one streaming texture (SDL_UpdateTexture, straight ARGB as SDL blends
// it; the opaque picture converted by pixman straight into a locked 5-6-5
// texture, the format our pieces take for it); the vertices of a full-screen
// blit; a frame's copy out of the SDL device. Our upload of a changed
// picture also finds its alpha flags on the way, which SDL's copy does not:
// the two move the same bytes, so a ratio near 1 is the floor the memory
// sets.
#include "bench/Harness.h"
#include "engine/display/D3DInterface.h"
#include "engine/display/TexturePieceGrid.h"
#include "engine/image/ImageRegistry.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/headless/RecordingRenderDevice.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/util/Matrix3x3.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

using namespace Jorl;
using namespace Jorl::Platform;

namespace {

// A display stand-in whose device records nothing it need not, or, with
// `software`, draws with SDL's software renderer.
class BenchHost : public D3DHost {
public:
    // The draw size is fixed at 1024 x 768, the same as every image made below and the full-screen
    // blit rectangle, so the pieces and the blit cover exactly the screen the host reports.
    int GetDrawWidth() override { return 1024; }
    int GetDrawHeight() override { return 768; }
    bool HasDrawSurface() override { return true; }
    bool Supports3D() override { return true; }
    // The default host records rather than draws; BM_BlitScreen depends on that, because only the
    // recording path sets `recording`, which it clears each iteration.
    explicit BenchHost(bool software = false) : mSoftware(software) {}
    // With `software`, a failed SDL device leaves `out` empty and returns D3DERR_INITFAILED;
    // otherwise a recording device is made, and it cannot fail here.
    Result CreateRenderDevice(int width, int height, std::unique_ptr<RenderDevice>& out) override
    {
        if (mSoftware) {
            std::string error;
            out = SdlRenderDevice::CreateSoftware(width, height, error);
            return out ? D3D_OK : D3DERR_INITFAILED;
        }
        auto device = std::make_unique<RecordingRenderDevice>(width, height);
        // The raw pointer is taken before the move, because after std::move `device` is empty; it
        // stays valid for as long as whoever holds `out` keeps the device.
        recording = device.get();
        out = std::move(device);
        return D3D_OK;
    }
    Rect GetClientRect() override { return Rect(0, 0, 1024, 768); }
    bool IsMinimised() override { return false; }
    void StoreRuntimeError(const std::string&) override {}
    CriticalSection& GetDisplayLock() override { return lock; }

    // Stays null for a software host.
    RecordingRenderDevice* recording = nullptr;
    CriticalSection lock;

private:
    bool mSoftware;
};

// Each pixel is the given alpha over the low 24 bits of its index times a large odd constant, so
// neighbouring pixels differ; for example, index 1 gives colour 0x3779B1. The mask keeps the alpha
// exactly as given.
std::unique_ptr<MemoryImage> MakeImage(int width, int height, uint32_t alpha)
{
    auto image = std::make_unique<MemoryImage>(nullptr);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = alpha | uint32_t(i * 2654435761u & 0xFFFFFF);
    image->AssignPixels(pixels.data(), width, height, true);
    return image;
}

// Ours: the image into its texture pieces; SDL's: the same pixels into one
// streaming texture (pixman writing them as 5-6-5 into the locked texture
// for the opaque image).
Bench::Work Upload(bool alpha)
{
    // Both sides' state lives in one object that Work.keep owns, so the lambdas can hold a plain
    // pointer to it.
    struct Sides {
        BenchHost host{true};
        D3DInterface d3d;
        std::unique_ptr<MemoryImage> image;
        std::unique_ptr<SdlRenderDevice> sdl;
        SDL_Texture* texture = nullptr;
        pixman_image_t* from = nullptr;
        std::vector<uint32_t> ours, theirs;
        // The body runs before any member is destroyed, so the image's pieces are released while
        // `d3d` and `image` still exist, and the SDL texture is destroyed before `sdl`, which owns
        // its renderer.
        ~Sides()
        {
            d3d.ReleaseImageTexture(image.get());
            if (texture)
                SDL_DestroyTexture(texture);
            if (from)
                pixman_image_unref(from);
        }
    };
    auto s = std::make_shared<Sides>();
    s->d3d.Init(&s->host);
    // Alpha 0x80 gives a half-transparent picture, which takes the 8-8-8-8 path; 0xFF gives an
    // opaque one, which takes the 5-6-5 path.
    s->image = MakeImage(1024, 768, alpha ? 0x80000000u : 0xFF000000u);
    std::string error;
    s->sdl = SdlRenderDevice::CreateSoftware(1024, 768, error);
    // The format follows the one our pieces take for each picture, so both sides write the same
    // number of bytes.
    s->texture = SDL_CreateTexture(s->sdl->GetRenderer(), alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB565,
                                   SDL_TEXTUREACCESS_STREAMING, 1024, 768);
    // pixman wraps the image's own pixels without copying them, so `from` must not outlive
    // `image`; the destructor unrefs it first.
    if (!alpha)
        s->from = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1024, 768, s->image->GetPixels(), 1024 * 4);
    Sides* x = s.get();
    Bench::Work w;
    // Marking the bits changed makes each run an upload of a changed picture rather than a reuse
    // of pieces already built.
    w.ours = [x] {
        x->image->MarkBitsChanged();
        x->d3d.PrepareImageTexture(x->image.get());
    };
    w.anchor = [x, alpha] {
        if (alpha) {
            // This is a straight copy of 32-bit rows, 1024 * 4 = 4096 bytes each.
            SDL_UpdateTexture(x->texture, nullptr, x->image->GetPixels(), 1024 * 4);
            return;
        }
        // SDL's best form: pixman converts straight into the locked texture.
        void* pixels = nullptr;
        int pitch = 0;
        // If the lock fails, the run returns having written nothing.
        if (SDL_LockTexture(x->texture, nullptr, &pixels, &pitch) != 0)
            return;
        // The locked memory is wrapped with SDL's pitch, which may be wider than 1024 * 2 bytes.
        pixman_image_t* to =
            pixman_image_create_bits(PIXMAN_r5g6b5, 1024, 768, static_cast<uint32_t*>(pixels), pitch);
        // SRC with no mask is a pure format conversion from a8r8g8b8 to 5-6-5 in one pass, with no
        // blending against what the texture held.
        pixman_image_composite32(PIXMAN_OP_SRC, x->from, nullptr, to, 0, 0, 0, 0, 0, 0, 1024, 768);
        // The wrapper is dropped before the unlock, so no pixman image still refers to the memory
        // once SDL takes it back.
        pixman_image_unref(to);
        SDL_UnlockTexture(x->texture);
    };
    // What each texture holds, as ARGB: ours' pieces and SDL's texture.
    w.oursPicture = [x] {
        x->ours.assign(1024 * 768, 0);
        // This assumes a run of `ours` has built the grid.
        const TexturePieceGrid& grid = *x->image->mTextureGrid;
        for (int row = 0; row < grid.mRows; ++row)
            for (int column = 0; column < grid.mColumns; ++column) {
                // Pieces are stored row by row.
                const TexturePiece& piece = grid.mPieces[size_t(row) * size_t(grid.mColumns) + size_t(column)];
                const int tw = piece.mTexture->Width(), th = piece.mTexture->Height();
                std::vector<uint32_t> argb(size_t(tw) * size_t(th));
                // The whole texture is converted, padding included, and the copy below takes only
                // the piece's used mWidth x mHeight, indexing with the texture width `tw` as the
                // stride.
                TexelsToArgb(piece.mTexture->Texels(), piece.mTexture->Format(), nullptr, tw * th, argb.data());
                for (int y = 0; y < piece.mHeight; ++y)
                    for (int c = 0; c < piece.mWidth; ++c) {
                        // With pieces 256 wide, column 3 and c = 5 give X = 773; the bounds test
                        // drops anything of an edge piece past the screen.
                        const int X = column * grid.mPieceWidth + c, Y = row * grid.mPieceHeight + y;
                        if (X < 1024 && Y < 768)
                            x->ours[size_t(Y) * 1024 + size_t(X)] = argb[size_t(y) * size_t(tw) + size_t(c)];
                    }
            }
        return Bench::Words(x->ours.data(), 1024, 768, Bench::Layout::Argb);
    };
    w.anchorPicture = [x, alpha] {
        void* pixels = nullptr;
        int pitch = 0;
        SDL_LockTexture(x->texture, nullptr, &pixels, &pitch);
        x->theirs.assign(1024 * 768, 0);
        for (int y = 0; y < 768; ++y)
            for (int c = 0; c < 1024; ++c) {
                const uint8_t* row = static_cast<const uint8_t*>(pixels) + size_t(y) * size_t(pitch);
                if (alpha) {
                    x->theirs[size_t(y) * 1024 + size_t(c)] = reinterpret_cast<const uint32_t*>(row)[c];
                } else {
                    const uint32_t v = reinterpret_cast<const uint16_t*>(row)[c];
                    // Each channel is widened by repeating its top bits into the low ones: r = 31
                    // gives 248 | 7 = 255, r = 16 gives 128 | 4 = 132, and g = 63 gives 252 | 3 =
                    // 255.
                    const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
                    x->theirs[size_t(y) * 1024 + size_t(c)] =
                        0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
                }
            }
        SDL_UnlockTexture(x->texture);
        return Bench::Words(x->theirs.data(), 1024, 768, Bench::Layout::Argb);
    };
    // The alpha copy must match exactly; the 5-6-5 one may differ by up to 4.
    w.tolerance = {alpha ? 0 : 4, 0, "the two widen 5-6-5 back to 8 bits each its own way"};
    // Work is counted in pixels per upload.
    w.units = 1024.0 * 768;
    w.keep = s;
    return w;
}

JORL_FIGURE({"UploadImage/alpha", "Texture upload, 8-8-8-8 (image with alpha)", "SDL", 1.0,
             [](bool) { return Upload(true); }});
JORL_FIGURE({"UploadImage/opaque", "Texture upload, 5-6-5 (opaque image)", "SDL", 1.0,
             [](bool) { return Upload(false); }});

void BM_BlitScreen(benchmark::State& state)
{
    BenchHost host;
    D3DInterface d3d;
    d3d.Init(&host);
    auto image = MakeImage(1024, 768, 0xFF000000u);
    // The texture is prepared once, outside the loop, so the loop times only building the blit.
    d3d.PrepareImageTexture(image.get());
    const Matrix3x3 identity;
    // Argument 0 times the plain blit at 0,0; argument 1 times the same rectangle through an
    // identity matrix.
    for (auto _ : state) {
        if (state.range(0))
            d3d.BlitImageMatrix(image.get(), nullptr, Color(255, 255, 255), 0, Rect(0, 0, 1024, 768), identity,
                                true, 0, 0, false);
        else
            d3d.BlitImage(image.get(), 0, 0, Rect(0, 0, 1024, 768), Color(255, 255, 255), 0, false);
        // The recorded calls are cleared every iteration, so they neither grow nor cost more as
        // the run goes on.
        host.recording->ClearCalls();
    }
    // The pieces are released while `d3d` is still alive.
    d3d.ReleaseImageTexture(image.get());
}
BENCHMARK(BM_BlitScreen)->Arg(0)->Arg(1)->ArgNames({"matrix"});

void BM_SoftwareDeviceFrame(benchmark::State& state)
{
    std::string error;
    auto device = SdlRenderDevice::CreateSoftware(1024, 768, error);
    if (!device) {
        // Where SDL cannot make a software renderer, the benchmark is skipped with SDL's message.
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<DeviceTexture> texture;
    device->CreateTexture(256, 256, TEXTUREFORMAT_A8R8G8B8, texture);
    std::vector<uint32_t> frame(1024 * 768);
    for (auto _ : state) {
        device->BeginScene();
        device->SetTexture(texture.get());
        // Steps of 256 give 3 rows of 4 quads, 12 tiles covering 1024 x 768.
        for (int y = 0; y < 768; y += 256) {
            for (int x = 0; x < 1024; x += 256) {
                // The half-pixel shift lines texel centres up with pixel centres, the Direct3D 9
                // convention for screen-space vertices.
                const float l = float(x) - 0.5f, t = float(y) - 0.5f;
                // The order top-left, bottom-left, top-right, bottom-right forms the quad as a
                // two-triangle strip; each vertex is half-transparent white, with the texture
                // coordinates 0 or 1 in the last two fields.
                const ScreenVertex quad[4] = {{l, t, 0, 1, 0x80FFFFFFu, 0, 0, 0},
                                              {l, t + 256, 0, 1, 0x80FFFFFFu, 0, 0, 1},
                                              {l + 256, t, 0, 1, 0x80FFFFFFu, 0, 1, 0},
                                              {l + 256, t + 256, 0, 1, 0x80FFFFFFu, 0, 1, 1}};
                device->DrawPrimitive(PrimitiveType::TriangleStrip, quad, 4);
            }
        }
        device->EndScene();
        // Every frame is read back whole, with a pitch of 1024 words, so the timing includes the
        // copy out of the device.
        device->ReadPixels(0, 0, 1024, 768, frame.data(), 1024);
    }
}
BENCHMARK(BM_SoftwareDeviceFrame)->Unit(benchmark::kMillisecond);

} // namespace
