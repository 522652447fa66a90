// Texture pieces: sizes, layout, formats, uploads, read-back and release.
#include "D3DFixture.h"

#include <cstring>
#include <thread>

using namespace D3DTest;
using namespace Jorl;
using namespace Jorl::Platform;

namespace {

// Writes the device limits into the process-wide D3D state that ChoosePieceSize and Layout read;
// the values stay until the next call, so each test sets them before choosing sizes.
void SetLimits(int minW, int minH, int maxW, int maxH, int aspect)
{
    D3DProcessState& s = GetD3DState();
    s.mMinTextureWidth = minW;
    s.mMinTextureHeight = minH;
    s.mMaxTextureWidth = maxW;
    s.mMaxTextureHeight = maxH;
    s.mMaxTextureAspectRatio = aspect;
}

TEST(ChoosePieceSize, GoodSizesExactModeAndLimits)
{
    // An aspect limit of 0x10000 lies far beyond any ratio these sizes reach, so only the 1 to
    // 1024 bounds shape the results.
    SetLimits(1, 1, 1024, 1024, 0x10000);
    struct Size {
        int n, good;
    } sizes[] = {{0, 1},     {1, 1},     {33, 64},   {100, 128}, {129, 128},  {300, 256},  {400, 128},
                 {480, 512}, {600, 64},  {640, 512}, {768, 512}, {800, 256},  {960, 1024}, {1023, 1024},
                 {1024, 1024}, {5000, 1024}};
    // Non-exact mode is not the next power of two: 600 gets 64 and 800 gets 256, so a side is
    // split over several smaller pieces. 0 and 1 both give 1, and 5000 is cut to the 1024 maximum.
    for (const Size& s : sizes) {
        // A height of 1 leaves the width as the only side being judged.
        int w = s.n, h = 1;
        ChoosePieceSize(w, h, false, 0);
        EXPECT_EQ(w, s.good) << s.n;
    }
    struct Case {
        const char* name;
        int minW, minH, maxW, maxH, aspect;
        int w, h;
        bool exact;
        int flags;
        int wantW, wantH;
    } cases[] = {
        {"exact rounds up", 1, 1, 1024, 1024, 0x10000, 600, 33, true, 0, 1024, 64},
        {"minsubdivide is exact", 1, 1, 1024, 1024, 0x10000, 800, 600, false, MemoryImage::TEXTURE_MIN_SUBDIVIDE,
         1024, 1024},
        {"raised to the minimum", 16, 8, 1024, 1024, 0x10000, 3, 2, true, 0, 16, 8},
        {"cut to the maximum", 1, 1, 256, 128, 0x10000, 300, 300, false, 0, 256, 128},
        {"aspect doubles the height", 1, 1, 1024, 1024, 2, 1000, 40, false, 0, 1024, 512},
        {"aspect doubles the width", 1, 1, 1024, 1024, 4, 8, 256, true, 0, 64, 256},
    };
    // Exact mode rounds each side up: 600 x 33 becomes 1024 x 64. TEXTURE_MIN_SUBDIVIDE acts as
    // exact. The minimum raises 3 x 2 to 16 x 8 and the maximum cuts 300 x 300 to 256 x 128. With
    // aspect 2, 1000 x 40 keeps width 1024 and the height rises to 512. With aspect 4, 8 x 256
    // widens to 64 = 256 / 4.
    for (const Case& c : cases) {
        SetLimits(c.minW, c.minH, c.maxW, c.maxH, c.aspect);
        int w = c.w, h = c.h;
        ChoosePieceSize(w, h, c.exact, c.flags);
        EXPECT_EQ(w, c.wantW) << c.name;
        EXPECT_EQ(h, c.wantH) << c.name;
    }
    // Zero is not a power of two, and NextPowerOfTwo of a negative number gives 1.
    EXPECT_TRUE(IsPowerOfTwo(64));
    EXPECT_FALSE(IsPowerOfTwo(0));
    EXPECT_FALSE(IsPowerOfTwo(96));
    EXPECT_EQ(NextPowerOfTwo(-3), 1);
    EXPECT_EQ(NextPowerOfTwo(65), 128);
}

TEST(TexturePieceGridLayout, EightHundredBySixHundred)
{
    SetLimits(1, 1, 1024, 1024, 0x10000);
    MemoryImage image(nullptr);
    image.mWidth = 800;
    image.mHeight = 600;
    TexturePieceGrid grid;
    // The image has no pixels; Layout needs only the width and height.
    grid.Layout(&image);
    // 256 and 64 are the non-exact sizes for 800 and 600 from the table above, giving ceil(800 /
    // 256) = 4 columns and ceil(600 / 64) = 10 rows.
    EXPECT_EQ(grid.mPieceWidth, 256);
    EXPECT_EQ(grid.mPieceHeight, 64);
    EXPECT_EQ(grid.mColumns, 4);
    EXPECT_EQ(grid.mRows, 10);
    ASSERT_EQ(grid.mPieces.size(), 40u);
    auto size = [&](int c, int r) { return std::pair(grid.PieceAt(c, r)->mWidth, grid.PieceAt(c, r)->mHeight); };
    EXPECT_EQ(size(0, 0), std::pair(256, 64));
    // Edge pieces shrink to a power of two: the last column holds 800 - 3 x 256 = 32 columns, and
    // the last row's 600 - 9 x 64 = 24 rows round up to 32.
    EXPECT_EQ(size(3, 0), std::pair(32, 64));
    EXPECT_EQ(size(0, 9), std::pair(256, 32));
    EXPECT_EQ(size(3, 9), std::pair(32, 32));
    // The extents count in pieces: 800 / 256 = 3.125 across and 600 / 64 = 9.375 down.
    EXPECT_FLOAT_EQ(grid.mExtentU, 800.0f / 256);
    EXPECT_FLOAT_EQ(grid.mExtentV, 600.0f / 64);

    // The grid's own flag turns exact mode on, and a second Layout replaces the 40 pieces with a
    // single 1024 x 1024 piece.
    grid.mTextureFlags = MemoryImage::TEXTURE_MIN_SUBDIVIDE;
    grid.Layout(&image);
    EXPECT_EQ(grid.mPieces.size(), 1u);
    EXPECT_EQ(size(0, 0), std::pair(1024, 1024));
}

class TexturePieces : public D3DFixture {
protected:
    // Drops the images before the interface, then restarts with a P8 format and alpha-palette caps
    // on the fake host; the assert checks that Start took P8 into the shared formats.
    void RestartWithPalettes()
    {
        images.clear();
        d3d.reset();
        host.formats.push_back(PixelFormatForTexture(TEXTUREFORMAT_P8));
        host.caps.textureCaps = DeviceCaps::kTextureCapsAlphaPalette;
        Start();
        ASSERT_TRUE(GetD3DState().mTextureFormats & TEXTUREFORMAT_P8);
    }
};

TEST_F(TexturePieces, PieceAtTheCornerIsCutToItsTexture)
{
    MemoryImage* image = OpaqueImage(800, 600);
    ASSERT_TRUE(d3d->PrepareImageTexture(image));
    int w = 20, h = 20;
    float uLeft, vTop, uRight, vBottom;
    // Point (790, 590) lies in column 3 (from x 768) and row 9 (from y 576), whose texture is 32 x
    // 32.
    DeviceTexture* texture = image->mTextureGrid->GetPieceAt(790, 590, &w, &h, &uLeft, &vTop, &uRight, &vBottom);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 32);
    EXPECT_EQ(texture->Height(), 32);
    // The 20 x 20 request is cut at the texture's edge, not the image's: w = 32 - 22 = 10 and h =
    // 32 - 14 = 18, which runs past the row's 24 image rows into the padding.
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 18);
    EXPECT_FLOAT_EQ(uLeft, 22.0f / 32);
    EXPECT_FLOAT_EQ(vTop, 14.0f / 32);
    EXPECT_FLOAT_EQ(uRight, 1.0f);
    EXPECT_FLOAT_EQ(vBottom, 1.0f);
    w = h = 1;
    // x 1024 is past the four columns of 256, and negative coordinates are outside the grid, so
    // both give null.
    EXPECT_EQ(image->mTextureGrid->GetPieceAt(1024, 0, &w, &h, &uLeft, &vTop, &uRight, &vBottom), nullptr);
    EXPECT_EQ(image->mTextureGrid->GetPieceAt(-1, 0, &w, &h, &uLeft, &vTop, &uRight, &vBottom), nullptr);
}

TEST_F(TexturePieces, FormatFollowsAlphaFlagsAndDevice)
{
    struct Case {
        const char* name;
        uint32_t pixel;
        int flags;
        TextureFormat expected;
    } cases[] = {
        {"opaque", 0xFF123456u, 0, TEXTUREFORMAT_R5G6B5},
        {"opaque kept 8-8-8-8", 0xFF123456u, MemoryImage::TEXTURE_A8R8G8B8, TEXTUREFORMAT_A8R8G8B8},
        {"transparent", 0x00123456u, 0, TEXTUREFORMAT_A8R8G8B8},
        {"transparent as 4-4-4-4", 0x00123456u, MemoryImage::TEXTURE_A4R4G4B4, TEXTUREFORMAT_A4R4G4B4},
        {"partly transparent", 0x80123456u, 0, TEXTUREFORMAT_A8R8G8B8},
    };
    for (const Case& c : cases) {
        // Only column 0 carries the case's pixel, and the rest are opaque black; one such column
        // decides the format of the whole grid.
        MemoryImage* image = Image(64, 64, [&](int x, int) { return x == 0 ? c.pixel : 0xFF000000u; });
        image->mTextureFlags = c.flags;
        ASSERT_TRUE(d3d->PrepareImageTexture(image)) << c.name;
        EXPECT_EQ(image->mTextureGrid->mFormat, c.expected) << c.name;
        ASSERT_EQ(image->mTextureGrid->mPieces.size(), 1u);
        EXPECT_EQ(image->mTextureGrid->PieceAt(0, 0)->mTexture->Width(), 64);
        // A 64 x 64 image makes one piece, so the memory count is one texture's texels.
        EXPECT_EQ(image->mTextureGrid->mTextureMemory, 64 * 64 * BytesPerTexel(c.expected)) << c.name;
    }
}

TEST_F(TexturePieces, DeviceWithoutEightBitAlphaFallsBackToFourBits)
{
    // With 4-4-4-4 as the device's only alpha format, a partly transparent image that would take
    // 8-8-8-8 falls back to it.
    GetD3DState().mTextureFormats = TEXTUREFORMAT_A4R4G4B4;
    MemoryImage* image = Image(4, 4, [](int, int) { return 0x80FFFFFFu; });
    ASSERT_TRUE(d3d->PrepareImageTexture(image));
    EXPECT_EQ(image->mTextureGrid->mFormat, TEXTUREFORMAT_A4R4G4B4);
}

TEST_F(TexturePieces, UploadRepeatsTheEdgeAndReadsBackPerFormat)
{
    // 30 x 20 in a 32 x 32 texture: texel 30 repeats 29, row 20 repeats 19.
    auto pixel = [](int x, int y) { return 0x80000000u | uint32_t(x * 8) << 16 | uint32_t(y * 12) << 8 | 0x5Au; };
    // Runs the same checks once with 8-8-8-8 and once with 4-4-4-4.
    for (int flags : {0, int(MemoryImage::TEXTURE_A4R4G4B4)}) {
        SCOPED_TRACE(flags);
        MemoryImage* image = Image(30, 20, pixel);
        image->mTextureFlags = flags;
        ASSERT_TRUE(d3d->PrepareImageTexture(image));
        TexturePieceGrid* grid = image->mTextureGrid;
        DeviceTexture* texture = grid->PieceAt(0, 0)->mTexture.get();
        ASSERT_EQ(texture->Width(), 32);
        ASSERT_EQ(texture->Height(), 32);
        const int bytes = BytesPerTexel(grid->mFormat);
        const uint8_t* t = texture->Texels();
        const int pitch = texture->Pitch();
        auto texel = [&](int x, int y) { return std::vector<uint8_t>(t + y * pitch + x * bytes, t + y * pitch + (x + 1) * bytes); };
        // Only one column and one row of repeat are written; the texture's last column and row
        // stay zero.
        EXPECT_EQ(texel(30, 5), texel(29, 5));
        EXPECT_EQ(texel(31, 5), std::vector<uint8_t>(size_t(bytes), 0)) << "beyond the repeat nothing is written";
        EXPECT_EQ(texel(7, 20), texel(7, 19));
        // The corner texel copies the image's last pixel (29, 19).
        EXPECT_EQ(texel(30, 20), texel(29, 19));
        EXPECT_EQ(texel(7, 21), std::vector<uint8_t>(size_t(bytes), 0));

        // Read back into fresh pixels.
        image->mPixels.reset();
        image->mPixels = std::make_unique<uint32_t[]>(30 * 20 + 1);
        ASSERT_TRUE(d3d->ReadTextureIntoBits(image));
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 30; ++x) {
                uint32_t expected = pixel(x, y);
                if (grid->mFormat == TEXTUREFORMAT_A4R4G4B4)
                    expected &= 0xF0F0F0F0u; // each channel keeps its top four bits
                ASSERT_EQ(image->mPixels[size_t(y * 30 + x)], expected) << x << "," << y;
            }
        }
    }
}

// White and a colour with low bits set show which bits 5-6-5 keeps on the way back.
TEST_F(TexturePieces, OpaqueReadBackHasFullAlphaAndDroppedLowBits)
{
    MemoryImage* image = Image(2, 1, [](int x, int) { return x ? 0xFFFFFFFFu : 0xFF0F1F3Fu; });
    ASSERT_TRUE(d3d->PrepareImageTexture(image));
    ASSERT_EQ(image->mTextureGrid->mFormat, TEXTUREFORMAT_R5G6B5);
    // Zeroing first means every value checked comes from the read-back.
    std::fill(image->mPixels.get(), image->mPixels.get() + 2, 0u);
    ASSERT_TRUE(d3d->ReadTextureIntoBits(image));
    // 0x0F, 0x1F and 0x3F keep their top 5, 6 and 5 bits and return as 0x08, 0x1C and 0x38, with
    // zeroed low bits and alpha forced to 0xFF.
    EXPECT_EQ(image->mPixels[0], 0xFF081C38u);
    EXPECT_EQ(image->mPixels[1], 0xFFF8FCF8u);
}

TEST_F(TexturePieces, StaleOrIncompleteTexturesAreNotReadBack)
{
    MemoryImage* image = OpaqueImage(300, 40);
    ASSERT_TRUE(d3d->PrepareImageTexture(image));
    // Once the bits are marked changed, the textures are stale and the read-back refuses.
    image->MarkBitsChanged();
    std::fill(image->mPixels.get(), image->mPixels.get() + 300 * 40, 0u);
    EXPECT_FALSE(d3d->ReadTextureIntoBits(image));
    EXPECT_EQ(image->mPixels[0], 0u) << "pixels are left as they were";

    ASSERT_TRUE(d3d->PrepareImageTexture(image));
    // A piece with no texture fails the read-back, and so does a grid with fewer pieces than its
    // layout.
    image->mTextureGrid->mPieces.back().mTexture.reset(); // a piece that went missing
    EXPECT_FALSE(d3d->ReadTextureIntoBits(image));
    image->mTextureGrid->mPieces.pop_back();
    EXPECT_FALSE(d3d->ReadTextureIntoBits(image));
}

TEST_F(TexturePieces, ChangedImageIsUploadedAgainIntoTheSamePieces)
{
    MemoryImage* image = OpaqueImage(16, 16);
    ASSERT_TRUE(d3d->PrepareImageTexture(image));
    Device().ClearCalls();
    ASSERT_TRUE(d3d->PrepareImageTexture(image));
    // A second prepare with no change makes no device calls at all.
    EXPECT_TRUE(Device().Calls().empty()) << "unchanged: no upload";
    image->GetPixels()[0] = 0xFFFFFFFFu;
    image->MarkBitsChanged();
    ASSERT_TRUE(d3d->PrepareImageTexture(image));
    // After a change, the same texture 1 is locked and refilled, with no new texture created.
    EXPECT_EQ(Device().Transcript(), "LockTexture 1\nUnlockTexture 1\n");
}

// The textures of an image not drawn during a period go with its other
// drawing forms at the period's end, and its next draw makes the same
// texels again; those of an image drawn meanwhile stay, and so do those
// that alone hold a picture whose pixels were let go.
TEST_F(TexturePieces, IdleImagesGiveBackTheirTexturesAPeriodLater)
{
    MemoryImage* idle = OpaqueImage(16, 16);
    MemoryImage* drawn = OpaqueImage(16, 16);
    MemoryImage* only = OpaqueImage(16, 16);
    // 8-8-8-8 keeps the picture lossless, so after the upload drops the pixels they can be read
    // back from the texture.
    only->mTextureFlags = MemoryImage::TEXTURE_A8R8G8B8;
    only->mReleaseBitsWish = true;
    const std::vector<MemoryImage*> all = {idle, drawn, only};
    for (MemoryImage* image : all)
        ASSERT_TRUE(d3d->PrepareImageTexture(image));
    ASSERT_EQ(only->mPixels, nullptr);
    auto texels = [](MemoryImage* image) {
        const auto& texture = image->mTextureGrid->PieceAt(0, 0)->mTexture;
        const size_t bytes = size_t(texture->Pitch()) * size_t(texture->Height());
        return std::vector<uint8_t>(texture->Texels(), texture->Texels() + bytes);
    };
    const std::vector<uint8_t> before = texels(idle);

    // The first period's end drops nothing, because each image was drawn during it.
    MemoryImage::DropIdleForms(all); // the period in which all were drawn ends
    for (MemoryImage* image : all)
        EXPECT_NE(image->mTextureGrid, nullptr);
    ASSERT_TRUE(d3d->PrepareImageTexture(drawn));
    MemoryImage::DropIdleForms(all);
    EXPECT_EQ(idle->mTextureGrid, nullptr);
    EXPECT_NE(drawn->mTextureGrid, nullptr);
    ASSERT_NE(only->mTextureGrid, nullptr) << "the textures hold the only picture";
    // Index 16 + 9 is x 9, y 1 of the 16-wide image, rebuilt from the textures.
    EXPECT_EQ(only->GetPixels()[16 + 9], 0xFF000000u | uint32_t(9 * 7 + 1 * 131)) << "read back";

    ASSERT_TRUE(d3d->PrepareImageTexture(idle));
    // Drawing the idle image again rebuilds texels equal to the first upload's.
    EXPECT_EQ(texels(idle), before);
}

TEST_F(TexturePieces, PixelsAreReleasedOnlyOnceTheUploadSucceeded)
{
    struct Case {
        const char* name;
        Kind failing;
        Result code;
        bool drawn;
    } cases[] = {
        {"upload completed", Kind::BeginScene, D3D_OK, true},
        {"texture not made", Kind::CreateTexture, DDERR_OUTOFVIDEOMEMORY, false},
        {"texture not locked", Kind::LockTexture, D3DERR_TEXTURE_LOCK_FAILED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage* image = OpaqueImage(8, 8);
        image->mTextureFlags = MemoryImage::TEXTURE_A8R8G8B8; // lossless
        image->mReleaseBitsWish = true;
        // A failure is injected only for error codes, so the D3D_OK case runs with no fault and
        // its Kind goes unused.
        if (Failed(c.code))
            Device().FailNext(c.failing, c.code);
        // FailNext hits one call only, so the retry in the failing cases succeeds.
        EXPECT_EQ(d3d->PrepareImageTexture(image), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(image->mPixels, nullptr);
            // The picture comes back from the textures.
            EXPECT_EQ(image->GetPixels()[9], 0xFF000000u | uint32_t(1 * 7 + 1 * 131)) << "read back";
        } else {
            ASSERT_NE(image->mPixels, nullptr) << "the pixels stay";
            EXPECT_EQ(image->mTextureGrid, nullptr);
            EXPECT_EQ(image->mPixels[9], 0xFF000000u | uint32_t(1 * 7 + 1 * 131));
            // The next draw tries again.
            EXPECT_TRUE(d3d->PrepareImageTexture(image));
        }
    }
}

TEST_F(TexturePieces, PalettisedImageOnADeviceWithPalettes)
{
    RestartWithPalettes();
    // The picture has two colours, so it fits a palette and has an alpha of 0x40 where (x + y) % 3
    // is 0.
    MemoryImage* image = Image(64, 64, [](int x, int y) { return (x + y) % 3 ? 0xFF00FF00u : 0x40FF0000u; });
    ASSERT_TRUE(image->ConvertToPalette());
    ASSERT_TRUE(d3d->PrepareImageTexture(image));
    TexturePieceGrid* grid = image->mTextureGrid;
    ASSERT_EQ(grid->mFormat, TEXTUREFORMAT_P8);
    // One byte per index, plus 1024 for the palette.
    EXPECT_EQ(grid->mTextureMemory, 64 * 64 + 1024);
    DeviceTexture* texture = grid->PieceAt(0, 0)->mTexture.get();
    EXPECT_EQ(texture->GetPalette(), grid->mPalette.get());
    EXPECT_EQ(texture->Texels()[1], image->mPaletteIndices[1]);

    // A rebuild keeps the pieces and hands them the new palette.
    image->mChangeCounter++;
    ASSERT_TRUE(d3d->PrepareImageTexture(image));
    EXPECT_EQ(grid->PieceAt(0, 0)->mTexture.get(), texture);
    EXPECT_EQ(texture->GetPalette(), grid->mPalette.get());
    EXPECT_EQ(grid->mTextureMemory, 64 * 64 + 1024) << "the palette is counted once";

    image->mPixels = std::make_unique<uint32_t[]>(64 * 64 + 1);
    ASSERT_TRUE(d3d->ReadTextureIntoBits(image));
    // Pixel (0, 0) has (x + y) % 3 == 0, so it reads back as the translucent red.
    EXPECT_EQ(image->mPixels[0], 0x40FF0000u);
    EXPECT_EQ(image->mPixels[1], 0xFF00FF00u);
}

TEST_F(TexturePieces, PaletteRefusedTurnsPalettesOffForTheRun)
{
    RestartWithPalettes();
    MemoryImage* image = Image(8, 8, [](int x, int) { return x ? 0xFF00FF00u : 0xFFFF0000u; });
    ASSERT_TRUE(image->ConvertToPalette());
    // Once palette creation fails, the image falls back to 5-6-5 and the P8 bit is cleared from
    // the shared formats for the rest of the run.
    Device().FailNext(Kind::CreatePalette, DDERR_GENERIC);
    ASSERT_TRUE(d3d->PrepareImageTexture(image));
    EXPECT_EQ(image->mTextureGrid->mFormat, TEXTUREFORMAT_R5G6B5);
    EXPECT_EQ(GetD3DState().mTextureFormats & TEXTUREFORMAT_P8, 0u);
    // Red in 5-6-5 is 0xF800, whose low byte comes first in memory.
    EXPECT_EQ(image->mTextureGrid->PieceAt(0, 0)->mTexture->Texels()[0], 0x00) << "red as 5-6-5, low byte";
}

TEST_F(TexturePieces, ReleaseFromAnotherThreadWaitsForTheMainThread)
{
    MemoryImage* image = OpaqueImage(8, 8);
    ASSERT_TRUE(d3d->PrepareImageTexture(image));
    EXPECT_EQ(d3d->GetTexturedImageCount(), 1u);
    EXPECT_EQ(Device().TextureCount(), 1);
    // After join, the grid and the count are gone, but the device texture stays until the main
    // thread does device work; FillRect here frees it.
    std::thread loader([&] { d3d->ReleaseImageTexture(image); });
    loader.join();
    EXPECT_EQ(image->mTextureGrid, nullptr);
    EXPECT_EQ(d3d->GetTexturedImageCount(), 0u);
    EXPECT_EQ(Device().TextureCount(), 1) << "the texture waits for the main thread";
    d3d->FillRect(Rect(0, 0, 1, 1), Color(0, 0, 0), 0);
    EXPECT_EQ(Device().TextureCount(), 0);
}

TEST_F(TexturePieces, CleanupDeletesEveryGrid)
{
    MemoryImage* a = OpaqueImage(8, 8);
    // At 300 x 300 the image needs several pieces, so Cleanup has to free multi-piece grids as
    // well as single ones.
    MemoryImage* b = OpaqueImage(300, 300);
    ASSERT_TRUE(d3d->PrepareImageTexture(a));
    ASSERT_TRUE(d3d->PrepareImageTexture(b));
    d3d->Cleanup();
    EXPECT_EQ(a->mTextureGrid, nullptr);
    EXPECT_EQ(b->mTextureGrid, nullptr);
    EXPECT_FALSE(d3d->IsInitialised());
    EXPECT_EQ(d3d->GetTexturedImageCount(), 0u);
}

} // namespace
