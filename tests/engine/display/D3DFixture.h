/*
 * Starts a 3-D device whose every render call is recorded, for the display tests to inspect.
 * FakeHost answers the device's queries from its public fields and builds the
 * RecordingRenderDevice with the chosen caps and formats. Once its d3d pointer is set, it also
 * passes image texture release and readback on to the device. Init reads those fields, so tests
 * must set them before Start runs.
 */
#pragma once
// A 3-D device over the recording render device, with a fake display host
// and a fake application that routes the images' texture calls to it.
#include "engine/display/D3DInterface.h"
#include "engine/display/TexturePieceGrid.h"
#include "engine/image/ImageRegistry.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/headless/RecordingRenderDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace D3DTest {

using Jorl::Platform::RecordingRenderDevice;
using Kind = RecordingRenderDevice::CallKind;

class FakeHost : public Jorl::D3DHost, public Jorl::ImageRegistry {
public:
    // Set before Init.
    bool hasDrawSurface = true;
    bool supports3D = true;
    // A failing result is returned without building a device, so device stays null.
    Jorl::Platform::Result createResult = Jorl::Platform::D3D_OK;
    Jorl::Platform::DeviceCaps caps{1, 1, 1024, 1024, 0, 0};
    std::vector<Jorl::Platform::TexturePixelFormat> formats;
    Jorl::Rect client{0, 0, 800, 600};
    bool minimised = false;
    // A device-creation failure during Init leaves exactly one entry here, equal to the last error
    // text.
    std::vector<std::string> storedErrors;
    // The scene tests expect this to grow only for an EndScene that closes a begun scene.
    int framesFinished = 0;
    Jorl::CriticalSection lock;
    RecordingRenderDevice* device = nullptr; // the device made, owned by the 3-D device
    // While this is null, texture release does nothing, and ReadTextureIntoBits and
    // Is3DAccelerated return false.
    Jorl::D3DInterface* d3d = nullptr;

    FakeHost()
    {
        using namespace Jorl::Platform;
        formats = {PixelFormatForTexture(TEXTUREFORMAT_A8R8G8B8), PixelFormatForTexture(TEXTUREFORMAT_A4R4G4B4),
                   PixelFormatForTexture(TEXTUREFORMAT_R5G6B5)};
    }

    int GetDrawWidth() override { return 800; }
    int GetDrawHeight() override { return 600; }
    bool HasDrawSurface() override { return hasDrawSurface; }
    bool Supports3D() override { return supports3D; }
    Jorl::Platform::Result CreateRenderDevice(int width, int height,
                                              std::unique_ptr<Jorl::Platform::RenderDevice>& out) override
    {
        if (Jorl::Platform::Failed(createResult))
            return createResult;
        auto recording = std::make_unique<RecordingRenderDevice>(width, height);
        recording->SetCaps(caps);
        recording->SetTextureFormats(formats);
        // Kept before the move so tests can still inspect the calls after ownership passes to out.
        device = recording.get();
        out = std::move(recording);
        return Jorl::Platform::D3D_OK;
    }
    Jorl::Rect GetClientRect() override { return client; }
    bool IsMinimised() override { return minimised; }
    void StoreRuntimeError(const std::string& text) override { storedErrors.push_back(text); }
    void FrameFinished(Jorl::Platform::RenderDevice&) override { ++framesFinished; }
    Jorl::CriticalSection& GetDisplayLock() override { return lock; }

    void AddMemoryImage(Jorl::MemoryImage*) override {}
    void RemoveMemoryImage(Jorl::MemoryImage* image) override { ReleaseImageTextures(image); }
    void ReleaseImageTextures(Jorl::MemoryImage* image) override
    {
        if (d3d)
            d3d->ReleaseImageTexture(image);
    }
    bool Is3DAccelerated() override { return d3d != nullptr; }
    Jorl::NativeDisplay* GetNativeDisplay() override { return nullptr; }
    bool ReadTextureIntoBits(Jorl::MemoryImage* image) override { return d3d && d3d->ReadTextureIntoBits(image); }
    void SetSharedImageCleanupDue() override {}
};

// A started device; images made with Image() draw through it.
class D3DFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    // ClearCalls drops Init's viewport and clear, so each test's transcript starts at its first
    // draw.
    void Start()
    {
        d3d = std::make_unique<Jorl::D3DInterface>();
        host.d3d = d3d.get();
        ASSERT_TRUE(d3d->Init(&host)) << Jorl::D3DInterface::GetLastErrorText();
        ASSERT_NE(host.device, nullptr);
        host.device->ClearCalls();
    }

    // Images go first while host.d3d still points at the device, so any texture releases they
    // trigger reach it. host.d3d is then cleared so later calls find no device.
    void TearDown() override
    {
        images.clear();
        d3d.reset();
        host.d3d = nullptr;
    }

    RecordingRenderDevice& Device() { return *host.device; }

    // An image of the size filled by fill(x, y).
    template <typename F>
    Jorl::MemoryImage* Image(int width, int height, F fill)
    {
        auto image = std::make_unique<Jorl::MemoryImage>(&host);
        // Sized and indexed in size_t so width * height is never computed in int.
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[size_t(y) * size_t(width) + size_t(x)] = fill(x, y);
        image->AssignPixels(pixels.data(), width, height, true);
        images.push_back(std::move(image));
        return images.back().get();
    }
    Jorl::MemoryImage* OpaqueImage(int width, int height)
    {
        // Alpha is always FF and the low bits vary with position: (1, 0) gives 0xFF000007 and (0,
        // 1) gives 0xFF000083, so neighbouring texels differ.
        return Image(width, height, [](int x, int y) { return 0xFF000000u | uint32_t(x * 7 + y * 131); });
    }

    // The vertices of every draw, in order.
    std::vector<std::vector<Jorl::ScreenVertex>> Draws()
    {
        std::vector<std::vector<Jorl::ScreenVertex>> out;
        for (const auto& call : Device().CallsOf(Kind::DrawPrimitive))
            out.push_back(call.vertices);
        return out;
    }

    FakeHost host;
    std::unique_ptr<Jorl::D3DInterface> d3d;
    std::vector<std::unique_ptr<Jorl::MemoryImage>> images;
};

inline Jorl::ScreenVertex V(float x, float y, uint32_t color, float u = 0, float v = 0)
{
    // Only position, colour and texture coordinates vary; the other fields take the fixed values
    // the device's vertices are expected to carry.
    return Jorl::ScreenVertex{x, y, 0.0f, 1.0f, color, 0, u, v};
}

} // namespace D3DTest

namespace Jorl::Platform {
// gtest prints mismatching vertices with this, in the same form the transcript uses for
// DrawPrimitive.
inline void PrintTo(const ScreenVertex& v, std::ostream* os)
{
    *os << "(" << v.x << "," << v.y << " " << std::hex << v.diffuse << std::dec << " " << v.u << "," << v.v << ")";
}
} // namespace Jorl::Platform
