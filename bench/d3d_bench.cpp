// The 3-D path: uploading a 1024 x 768 image into texture pieces, beside a
// memcpy of its pixels (8-8-8-8) and pixman converting them (5-6-5); the
// vertices of a full-screen blit; a frame's copy out of the SDL device.
#include "bench/Anchors.h"
#include "engine/display/D3DInterface.h"
#include "engine/display/TexturePieceGrid.h"
#include "engine/image/ImageRegistry.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/headless/RecordingRenderDevice.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/util/Matrix3x3.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

using namespace Jorl;
using namespace Jorl::Platform;

namespace {

// A display stand-in whose device records nothing it need not.
class BenchHost : public D3DHost {
public:
    int GetDrawWidth() override { return 1024; }
    int GetDrawHeight() override { return 768; }
    bool HasDrawSurface() override { return true; }
    bool Supports3D() override { return true; }
    Result CreateRenderDevice(int width, int height, std::unique_ptr<RenderDevice>& out) override
    {
        auto device = std::make_unique<RecordingRenderDevice>(width, height);
        recording = device.get();
        out = std::move(device);
        return D3D_OK;
    }
    Rect GetClientRect() override { return Rect(0, 0, 1024, 768); }
    bool IsMinimised() override { return false; }
    void StoreRuntimeError(const std::string&) override {}
    CriticalSection& GetDisplayLock() override { return lock; }

    RecordingRenderDevice* recording = nullptr;
    CriticalSection lock;
};

std::unique_ptr<MemoryImage> MakeImage(int width, int height, uint32_t alpha)
{
    auto image = std::make_unique<MemoryImage>(nullptr);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = alpha | uint32_t(i * 2654435761u & 0xFFFFFF);
    image->AssignPixels(pixels.data(), width, height, true);
    return image;
}

void BM_UploadImage(benchmark::State& state)
{
    BenchHost host;
    D3DInterface d3d;
    d3d.Init(&host);
    auto image = MakeImage(1024, 768, state.range(0) ? 0x80000000u : 0xFF000000u);
    for (auto _ : state) {
        image->MarkBitsChanged();
        benchmark::DoNotOptimize(d3d.PrepareImageTexture(image.get()));
    }
    d3d.ReleaseImageTexture(image.get());
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(BM_UploadImage)->Arg(0)->Arg(1)->ArgNames({"alpha"});

// The least an upload of 8-8-8-8 texels can do: copy the pixels.
void BM_MemcpyImage(benchmark::State& state)
{
    auto image = MakeImage(1024, 768, 0x80000000u);
    std::vector<uint32_t> texels(1024 * 768);
    for (auto _ : state) {
        std::memcpy(texels.data(), image->GetPixels(), texels.size() * 4);
        benchmark::DoNotOptimize(texels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(BM_MemcpyImage);

// pixman converting the same opaque pixels to 5-6-5.
void BM_PixmanTo565(benchmark::State& state)
{
    auto image = MakeImage(1024, 768, 0xFF000000u);
    std::vector<uint16_t> texels(1024 * 768);
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1024, 768, image->GetPixels(), 1024 * 4);
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_r5g6b5, 1024, 768,
                                                  reinterpret_cast<uint32_t*>(texels.data()), 1024 * 2);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, 1024, 768);
        benchmark::DoNotOptimize(texels.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(from);
    pixman_image_unref(to);
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(BM_PixmanTo565);

JORL_COMPARE("Texture upload 8-8-8-8 (image with alpha)", "BM_UploadImage/alpha:1", "BM_MemcpyImage", 0.5);
JORL_COMPARE("Texture upload 5-6-5 (opaque image)", "BM_UploadImage/alpha:0", "BM_PixmanTo565", 1.0);

void BM_BlitScreen(benchmark::State& state)
{
    BenchHost host;
    D3DInterface d3d;
    d3d.Init(&host);
    auto image = MakeImage(1024, 768, 0xFF000000u);
    d3d.PrepareImageTexture(image.get());
    const Matrix3x3 identity;
    for (auto _ : state) {
        if (state.range(0))
            d3d.BlitImageMatrix(image.get(), nullptr, Color(255, 255, 255), 0, Rect(0, 0, 1024, 768), identity,
                                true, 0, 0, false);
        else
            d3d.BlitImage(image.get(), 0, 0, Rect(0, 0, 1024, 768), Color(255, 255, 255), 0, false);
        host.recording->ClearCalls();
    }
    d3d.ReleaseImageTexture(image.get());
}
BENCHMARK(BM_BlitScreen)->Arg(0)->Arg(1)->ArgNames({"matrix"});

void BM_SoftwareDeviceFrame(benchmark::State& state)
{
    std::string error;
    auto device = SdlRenderDevice::CreateSoftware(1024, 768, error);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<DeviceTexture> texture;
    device->CreateTexture(256, 256, TEXTUREFORMAT_A8R8G8B8, texture);
    std::vector<uint32_t> frame(1024 * 768);
    for (auto _ : state) {
        device->BeginScene();
        device->SetTexture(texture.get());
        for (int y = 0; y < 768; y += 256) {
            for (int x = 0; x < 1024; x += 256) {
                const float l = float(x) - 0.5f, t = float(y) - 0.5f;
                const ScreenVertex quad[4] = {{l, t, 0, 1, 0x80FFFFFFu, 0, 0, 0},
                                              {l, t + 256, 0, 1, 0x80FFFFFFu, 0, 0, 1},
                                              {l + 256, t, 0, 1, 0x80FFFFFFu, 0, 1, 0},
                                              {l + 256, t + 256, 0, 1, 0x80FFFFFFu, 0, 1, 1}};
                device->DrawPrimitive(PrimitiveType::TriangleStrip, quad, 4);
            }
        }
        device->EndScene();
        device->ReadPixels(0, 0, 1024, 768, frame.data(), 1024);
    }
}
BENCHMARK(BM_SoftwareDeviceFrame)->Unit(benchmark::kMillisecond);

} // namespace
