// A changed image's texture pieces are refilled in their format while its
// alpha is scanned on the way: on the recording device (texel copies) and
// on SDL's software renderer (pixel words straight into SDL's buffer), each
// change leaves the same flags, format, texels and drawn picture as a fresh
// image of the same pixels, also when the scan moves the pieces to another
// format; and every piece holds the texels of the pixels it shows.
#include "D3DFixture.h"

#include "engine/display/TexelRows.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/util/CpuFeatures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace D3DTest;
using namespace Jorl;
using namespace Jorl::Platform;

namespace {

constexpr int kHeight = 70; // each piece 128 high
// 300 wide: two pieces, 256 and 64 wide, each row with an edge texel after
// it; 256 wide: one piece whose rows lie end to end in SDL's buffer, as in
// the image.
constexpr int kWidths[] = {300, 256};

// The fake host, making SDL's software device when asked.
class RefillHost : public FakeHost {
public:
    explicit RefillHost(bool sdl) : mSdl(sdl) {}
    Result CreateRenderDevice(int width, int height, std::unique_ptr<RenderDevice>& out) override
    {
        if (!mSdl)
            return FakeHost::CreateRenderDevice(width, height, out);
        std::string error;
        out = SdlRenderDevice::CreateSoftware(width, height, error);
        return out ? D3D_OK : D3DERR_INITFAILED;
    }

private:
    bool mSdl;
};

// The texels of each piece are those of the image's pixels under them: the
// words themselves in 8-8-8-8, their 5-6-5 texels otherwise.
void ExpectPiecesHoldThePixels(const TexturePieceGrid& grid, const std::vector<uint32_t>& pixels, int width)
{
    const int height = int(pixels.size()) / width;
    for (int row = 0; row < grid.mRows; ++row)
        for (int column = 0; column < grid.mColumns; ++column) {
            const DeviceTexture& texture =
                *grid.mPieces[size_t(row) * size_t(grid.mColumns) + size_t(column)].mTexture;
            const int x0 = column * grid.mPieceWidth, y0 = row * grid.mPieceHeight;
            for (int y = 0; y < texture.Height() && y0 + y < height; ++y)
                for (int x = 0; x < texture.Width() && x0 + x < width; ++x) {
                    const uint32_t p = pixels[size_t(y0 + y) * size_t(width) + size_t(x0 + x)];
                    const uint8_t* t = texture.Texels() + size_t(y) * size_t(texture.Pitch());
                    uint32_t got = 0, want = p;
                    if (texture.Format() == TEXTUREFORMAT_A8R8G8B8) {
                        std::memcpy(&got, t + size_t(x) * 4, 4);
                    } else {
                        uint16_t texel;
                        std::memcpy(&texel, t + size_t(x) * 2, 2);
                        got = texel, want = PixelTo565(p);
                    }
                    ASSERT_EQ(got, want) << "piece " << column << "," << row << " texel " << x << "," << y;
                }
        }
}

// Every piece drawn where it lies in the image, point-sampled over black.
std::vector<uint32_t> Drawn(D3DInterface& d3d, const TexturePieceGrid& grid)
{
    RenderDevice* device = d3d.GetDevice();
    EXPECT_EQ(device->Clear(0xFF000000u), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->SetFilter(TextureFilter::Point), D3D_OK);
    for (int row = 0; row < grid.mRows; ++row)
        for (int column = 0; column < grid.mColumns; ++column) {
            const TexturePiece& piece = grid.mPieces[size_t(row) * size_t(grid.mColumns) + size_t(column)];
            EXPECT_EQ(device->SetTexture(piece.mTexture.get()), D3D_OK);
            const float l = float(column * grid.mPieceWidth) - 0.5f, t = float(row * grid.mPieceHeight) - 0.5f;
            const float w = float(piece.mWidth), h = float(piece.mHeight);
            const ScreenVertex quad[4] = {{l, t, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                                          {l, t + h, 0, 1, 0xFFFFFFFFu, 0, 0, 1},
                                          {l + w, t, 0, 1, 0xFFFFFFFFu, 0, 1, 0},
                                          {l + w, t + h, 0, 1, 0xFFFFFFFFu, 0, 1, 1}};
            EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, quad, 4), D3D_OK);
        }
    EXPECT_EQ(device->SetTexture(nullptr), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    std::vector<uint32_t> pixels(size_t(device->TargetWidth()) * size_t(device->TargetHeight()));
    EXPECT_EQ(device->ReadPixels(0, 0, device->TargetWidth(), device->TargetHeight(), pixels.data(),
                                 device->TargetWidth()),
              D3D_OK);
    return pixels;
}

TEST(TextureRefill, RefilledPiecesMatchAFreshImageOfTheSamePixels)
{
    std::mt19937 random(5);
    // Each change: the alpha most pixels get, and one odd alpha at a place.
    struct Change {
        const char* name;
        uint32_t alpha, odd;
        int at;
    };
    for (int kWidth : kWidths)
    for (bool sdl : {false, true}) {
        const Change changes[] = {
            {"opaque", 0xFF, 0xFF, 0},
            {"opaque again", 0xFF, 0xFF, 0},
            {"one partial pixel in the last column", 0xFF, 0x80, kWidth * 40 + kWidth - 1},
            {"partial everywhere", 0x80, 0x80, 0},
            {"partial and one transparent", 0x80, 0x00, kWidth * kHeight - 1},
            {"opaque but the first pixel transparent", 0xFF, 0x00, 0},
            {"opaque once more", 0xFF, 0xFF, 0},
        };
        for (CpuForms forms : {CpuForms::All, CpuForms::Avx2, CpuForms::Baseline}) {
            SCOPED_TRACE(testing::Message() << kWidth << " wide, " << (sdl ? "SDL software" : "recording")
                                            << ", forms up to " << int(forms));
            LimitCpuForms(forms);
            RefillHost host(sdl);
            auto d3d = std::make_unique<D3DInterface>();
            host.d3d = d3d.get();
            ASSERT_TRUE(d3d->Init(&host)) << D3DInterface::GetLastErrorText();
            auto image = std::make_unique<MemoryImage>(&host);
            for (const Change& c : changes) {
                SCOPED_TRACE(c.name);
                std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
                for (uint32_t& p : pixels)
                    p = c.alpha << 24 | (random() & 0xFFFFFFu);
                pixels[size_t(c.at)] = c.odd << 24 | (random() & 0xFFFFFFu);
                if (image->mPixels) {
                    std::copy(pixels.begin(), pixels.end(), image->GetPixels());
                    image->MarkBitsChanged();
                } else {
                    image->AssignPixels(pixels.data(), kWidth, kHeight, false);
                }
                ASSERT_TRUE(d3d->PrepareImageTexture(image.get()));
                MemoryImage fresh(&host);
                fresh.AssignPixels(pixels.data(), kWidth, kHeight, true);
                ASSERT_TRUE(d3d->PrepareImageTexture(&fresh));

                EXPECT_EQ(image->mHasTransparency, fresh.mHasTransparency);
                EXPECT_EQ(image->mHasAlpha, fresh.mHasAlpha);
                EXPECT_FALSE(image->mBitsChanged);
                const TexturePieceGrid& got = *image->mTextureGrid;
                const TexturePieceGrid& want = *fresh.mTextureGrid;
                EXPECT_EQ(got.mFormat, want.mFormat);
                EXPECT_EQ(got.mTextureMemory, want.mTextureMemory);
                EXPECT_EQ(got.mChangeCounter, image->mChangeCounter);
                const size_t pieces = kWidth > 256 ? 2u : 1u;
                ASSERT_EQ(got.mPieces.size(), pieces);
                ASSERT_EQ(want.mPieces.size(), pieces);
                ExpectPiecesHoldThePixels(got, pixels, kWidth);
                ExpectPiecesHoldThePixels(want, pixels, kWidth);
                for (size_t i = 0; i < got.mPieces.size(); ++i) {
                    const DeviceTexture& a = *got.mPieces[i].mTexture;
                    const DeviceTexture& b = *want.mPieces[i].mTexture;
                    ASSERT_EQ(a.Format(), b.Format());
                    const size_t bytes = size_t(a.Pitch()) * size_t(a.Height());
                    EXPECT_TRUE(std::equal(a.Texels(), a.Texels() + bytes, b.Texels())) << "piece " << i;
                }
                if (sdl) {
                    EXPECT_EQ(Drawn(*d3d, got), Drawn(*d3d, want));
                }
                d3d->ReleaseImageTexture(&fresh);
            }
            d3d->ReleaseImageTexture(image.get());
            image.reset();
            host.d3d = nullptr;
        }
    }
    LimitCpuForms(CpuForms::All);
}

} // namespace
