// The surface image: building surfaces with colour keys, reading them back,
// locking, adopted surfaces, restarts and the drawing dispatch.
#include "DisplayFixture.h"

#include "engine/display/D3DInterface.h"
#include "engine/image/Graphics.h"
#include "engine/image/SharedImage.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/raster/SpanFillers.h"
#include "engine/raster/TriVertex.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Matrix3x3.h"

#include <gtest/gtest.h>

#include <string>

using namespace Jorl;
using namespace Jorl::Platform;
using DisplayTest::TestHost;

namespace {

// Records which software routine the dispatch chose.
class RecordingImage : public DDImage {
public:
    using DDImage::DDImage;
    // Each override appends its name and then forwards to the DDImage routine, so the drawing
    // still happens. An empty mCalls after a draw therefore means the dispatch never reached a
    // surface routine and took the memory path instead.
    std::vector<std::string> mCalls;
    Rect mLastFill;

    void SurfaceFillRect(const Rect& r, const Color& c) override
    {
        mCalls.push_back("fill");
        mLastFill = r;
        DDImage::SurfaceFillRect(r, c);
    }
    void SurfaceFillRectAdditive(const Rect& r, const Color& c) override
    {
        mCalls.push_back("fill+");
        DDImage::SurfaceFillRectAdditive(r, c);
    }
    void SurfaceDrawLine(double x1, double y1, double x2, double y2, const Color& c) override
    {
        mCalls.push_back("line");
        DDImage::SurfaceDrawLine(x1, y1, x2, y2, c);
    }
    void SurfaceBlit(Image* s, int x, int y, const Rect& r, const Color& c) override
    {
        mCalls.push_back("blit");
        DDImage::SurfaceBlit(s, x, y, r, c);
    }
};

// Every image here lives on a started windowed display.
class DDImageTest : public DisplayTest::DisplayFixture {
protected:
    // Every test starts from a started display. A failed start stops the test here, before any
    // image is built on it.
    void SetUp() override
    {
        DisplayFixture::SetUp();
        ASSERT_EQ(Start(true), DDInterface::RESULT_OK);
    }
    // Reconfigures the fixture's display options and starts the display again, so images made
    // afterwards are built for the new depth.
    void Use(DisplayOptions options)
    {
        DisplayFixture::Use(options);
        ASSERT_EQ(Start(true), DDInterface::RESULT_OK);
    }

    // T defaults to DDImage; RecordingImage works too because it inherits DDImage's constructors.
    // The image is bound to the fixture's display before its pixels are assigned.
    template <typename T = DDImage>
    std::unique_ptr<T> Make(int width, int height, const std::vector<uint32_t>& pixels)
    {
        auto image = std::make_unique<T>(&Display());
        image->AssignPixels(pixels.data(), width, height, true);
        return image;
    }

    // GetPixels can return null, for instance on a surface-only image. Such images give an empty
    // vector here, so comparisons fail cleanly instead of dereferencing null.
    static std::vector<uint32_t> Pixels(DDImage& image)
    {
        const uint32_t* p = image.GetPixels();
        return p ? std::vector<uint32_t>(p, p + image.GetPixelCount()) : std::vector<uint32_t>{};
    }
};

// 0x123456 into 5-6-5 keeps 0x12>>3=2, 0x34>>2=13 and 0x56>>3=10, giving the word 0x11AA. Read
// back, these widen to 0x10, 0x34 and 0x50 with opaque alpha, giving 0xFF103450. In 5-5-5 the
// green keeps 0x34>>3=6, so the word is 0x08CA.
TEST_F(DDImageTest, AnOpaqueImageKeepsTheTopBitsOfEachChannelAndReadsBackOpaque)
{
    struct Case {
        EmulatedDepth depth;
        std::vector<uint32_t> words;
        std::vector<uint32_t> readBack;
    };
    const Case cases[] = {
        {EmulatedDepth::None, {0x123456, 0xFFFFFF}, {0xFF123456, 0xFFFFFFFF}},
        {EmulatedDepth::Rgb565, {0x11AA, 0xFFFF}, {0xFF103450, 0xFFF8FCF8}},
        {EmulatedDepth::Rgb555, {0x08CA, 0x7FFF}, {0xFF103050, 0xFFF8F8F8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.depth));
        Use({c.depth});
        auto image = Make(2, 1, {0xFF123456, 0xFFFFFFFF});
        Surface* surface = image->GetSurface();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(DisplayTest::ReadSurface(*surface), c.words);
        ColorKey key;
        // A fully opaque source needs no colour key, so none is set on the surface.
        EXPECT_EQ(surface->GetColorKey(DDCKEY_SRCBLT, key), DDERR_NOCOLORKEY);
        EXPECT_TRUE(surface->GetCaps() & DDSCAPS_SYSTEMMEMORY);

        // In 2-D the wanted surface becomes the only copy and is read back.
        image->ReleaseBits();
        // After ReleaseBits no memory copy is left. The Pixels call below must rebuild one by
        // reading the surface back.
        EXPECT_EQ(image->mPixels, nullptr);
        EXPECT_EQ(Pixels(*image), c.readBack);
        // The read-back buffer holds one guard word past the two pixels.
        EXPECT_EQ(image->mPixels[2], MemoryImage::kGuardWord);
    }
}

// Each case checks which key the surface gets, the words written to it, and what reading the
// surface alone gives back.
TEST_F(DDImageTest, TransparentPixelsBecomeAColourKeyNoVisiblePixelUses)
{
    struct Case {
        const char* what;
        EmulatedDepth depth;
        std::vector<uint32_t> pixels;
        bool explicitTransparency;
        bool keyed;
        uint32_t key;
        std::vector<uint32_t> words;
        std::vector<uint32_t> readBack;
    };
    const Case cases[] = {
        {"16-bit key moves off opaque black", EmulatedDepth::Rgb565, {0x00000000, 0xFF000000, 0xFFFFFFFF}, false,
         true, 0x0001, {0x0001, 0x0000, 0xFFFF}, {0, 0xFF000000, 0xFFF8FCF8}},
        {"16-bit key is the first transparent colour", EmulatedDepth::Rgb565, {0xFFFF0000, 0x0000FF00}, false, true,
         0x07E0, {0xF800, 0x07E0}, {0xFFF80000, 0}},
        {"32-bit key moves off opaque black", EmulatedDepth::None, {0x00000000, 0xFF000000, 0xFF000001}, false,
         true, 0x000002, {0x000002, 0x000000, 0x000001}, {0, 0xFF000000, 0xFF000001}},
        {"32-bit key moves off opaque magenta", EmulatedDepth::None, {0x00FF00FF, 0xFFFF00FF}, false, true, 0,
         {0x000000, 0xFF00FF}, {0, 0xFFFF00FF}},
        {"32-bit key is the first transparent colour", EmulatedDepth::None, {0x00FF00FF, 0xFF00FF00}, false, true, 0x00FF00FF,
         {0x00FF00FF, 0x00FF00}, {0, 0xFF00FF00}},
        {"declared transparent without a transparent pixel: no key", EmulatedDepth::None, {0xFF000000}, true, false,
         0, {0x000000}, {0xFF000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use({c.depth});
        auto image = Make(int(c.pixels.size()), 1, c.pixels);
        if (c.explicitTransparency)
            image->SetAlphaMode(true, false);
        Surface* surface = image->GetSurface();
        ASSERT_NE(surface, nullptr);
        ColorKey key;
        // The key's presence is asserted rather than expected, so a case with the wrong presence
        // stops before comparing key values.
        ASSERT_EQ(surface->GetColorKey(DDCKEY_SRCBLT, key) == DD_OK, c.keyed);
        if (c.keyed) {
            EXPECT_EQ(key, (ColorKey{c.key, c.key}));
        }
        EXPECT_EQ(DisplayTest::ReadSurface(*surface), c.words);
        // Read back from the surface alone, transparent pixels stay transparent.
        image->mPixels.reset();
        EXPECT_EQ(Pixels(*image), c.readBack);
    }
}

// With every 5-6-5 value used by an opaque pixel, no free value is left for the transparent
// pixels' key. Building the surface fails, and the image keeps working from memory.
TEST_F(DDImageTest, AnImageThatLeavesNoValueForItsKeyStaysInMemory)
{
    Use({EmulatedDepth::Rgb565});
    // Every 16-bit value is taken by a visible pixel, then one transparent pixel.
    std::vector<uint32_t> pixels(256 * 257, 0);
    // Each v is spread back into 8-bit channels (red shifted by 19, green by 10, blue by 3). Each
    // pixel therefore packs to exactly the 5-6-5 word v. The 256 pixels past 65536 stay 0, which
    // is transparent.
    for (uint32_t v = 0; v < 65536; ++v)
        pixels[v] = 0xFF000000u | (((v >> 11) & 31) << 19) | (((v >> 5) & 63) << 10) | ((v & 31) << 3);
    auto image = Make(256, 257, pixels);
    EXPECT_FALSE(image->BuildSurface());
    EXPECT_EQ(image->GetSurface(), nullptr);
    EXPECT_EQ(Pixels(*image), pixels);
    // Its fills take the memory path.
    image->FillRect(Rect(0, 256, 1, 1), Color(255, 0, 0), 0);
    // The 256-wide image puts (0, 256) at index 256*256, the first pixel of the last row, where
    // the red fill landed in memory.
    EXPECT_EQ(image->GetPixels()[256 * 256], 0xFFFF0000u);
}

// Alpha 0x80 is neither opaque nor fully transparent, so no colour key can express it. The image
// gets no surface and cannot be locked, and fills go to its pixels.
TEST_F(DDImageTest, PartlyTransparentImagesNeverGetASurface)
{
    auto image = Make(2, 1, {0x80FF0000, 0xFF00FF00});
    EXPECT_EQ(image->GetSurface(), nullptr);
    EXPECT_FALSE(image->LockSurface());
    image->FillRect(Rect(0, 0, 2, 1), Color(0, 0, 255), 0);
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xFF0000FF, 0xFF0000FF}));
}

// Locks nest through mLockCount. Only the outermost lock and unlock touch the surface, and an
// extra unlock fails without driving the count below zero.
TEST_F(DDImageTest, NestedLocksLockTheSurfaceOnce)
{
    auto image = Make(3, 3, std::vector<uint32_t>(9, 0xFF102030));
    ASSERT_TRUE(image->LockSurface());
    ASSERT_TRUE(image->LockSurface());
    EXPECT_TRUE(image->mSurface->IsLocked());
    // The format code reads as hex digits per channel: 0x888 for 32-bit, 0x565 and 0x555 for the
    // two emulated depths.
    EXPECT_EQ(image->DestinationFormatCode(), 0x888);
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_TRUE(image->mSurface->IsLocked());
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_FALSE(image->mSurface->IsLocked());
    EXPECT_FALSE(image->UnlockSurface()); // unpaired
    EXPECT_EQ(image->mLockCount, 0);
    // The image is freed before Use restarts the display, so it does not outlive the display it
    // was built on.
    image.reset();

    for (auto [depth, code] : {std::pair{EmulatedDepth::Rgb565, 0x565}, std::pair{EmulatedDepth::Rgb555, 0x555}}) {
        Use({depth});
        auto other = Make(1, 1, {0xFF000000});
        ASSERT_TRUE(other->LockSurface());
        EXPECT_EQ(other->DestinationFormatCode(), code);
        other->UnlockSurface();
    }
}

// MarkBitsChanged discards a surface the image built itself. The screen image instead keeps the
// display's draw surface through every release and re-creation, because it adopted that surface.
TEST_F(DDImageTest, NewPixelsDropAnOwnSurfaceButNeverTheScreens)
{
    auto image = Make(2, 2, std::vector<uint32_t>(4, 0xFF112233));
    ASSERT_NE(image->GetSurface(), nullptr);
    image->MarkBitsChanged();
    EXPECT_EQ(image->mSurface, nullptr);

    DDImage* screen = Display().GetScreenImage();
    // The draw surface is captured first so the test can check that the screen image still points
    // at the same object after CreateEmpty.
    const SurfacePtr draw = Display().mDrawSurface;
    screen->MarkBitsChanged();
    screen->ReleaseBits();
    screen->FreeDisplayData();
    screen->FreeDerivedDataAndTextures();
    screen->CreateEmpty(10, 10);
    EXPECT_EQ(screen->mSurface, draw);
    EXPECT_TRUE(screen->mAdopted);
    // Read back within what both sizes cover.
    DisplayTest::FillSurface(*draw, 0x00FF00);
    screen->mPixels.reset();
    // Index 99 is the last pixel of the 10x10 image, which lies inside the draw surface too. The
    // read-back gives 0x00FF00 with opaque alpha.
    EXPECT_EQ(screen->GetPixels()[99], 0xFF00FF00u);
}

// The image is left with a surface and no memory copy, so the restart alone must carry its picture
// across.
TEST_F(DDImageTest, ARestartKeepsThePicturesOfImagesThatLiveInSurfaces)
{
    // A transparent image read back after a restart must stay transparent.
    const std::vector<uint32_t> picture = {0xFF123456, 0x00000000, 0xFFFFFFFF, 0x00ABCDEF};
    auto image = Make(2, 2, picture);
    image->EnsureSurface();
    image->ReleaseBits();
    ASSERT_NE(image->mSurface, nullptr);
    ASSERT_EQ(image->mPixels, nullptr);

    ASSERT_EQ(host->Restart(window, true), DDInterface::RESULT_OK);
    ASSERT_NE(image->mSurface, nullptr); // rebuilt by the compaction
    image->mPixels.reset();
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xFF123456, 0, 0xFFFFFFFF, 0}));
    // Marking the bits changed and dropping the surface makes ScanAlphaFlags scan the read-back
    // pixels. This shows transparency survived the restart as pixels, not just as a surface key.
    image->mBitsChanged = true;
    image->mSurface.reset();
    image->ScanAlphaFlags();
    EXPECT_TRUE(image->mHasTransparency);

    // Into a 16-bit display the picture keeps its top bits.
    image->ReleaseBits();
    // Switching the driver to 5-6-5 before the second restart rebuilds the surface in that format.
    // The opaque pixels come back with only their top bits: 0x123456 becomes 0xFF103450.
    host->Driver().SetOptions({EmulatedDepth::Rgb565});
    ASSERT_EQ(host->Restart(window, true), DDInterface::RESULT_OK);
    ASSERT_EQ(image->mSurface->GetPixelFormat(), kFormatRGB565);
    image->mPixels.reset();
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xFF103450, 0, 0xFFF8FCF8, 0}));
}

// Horizontal and vertical lines become one-pixel-thick fills. The ends are truncated and ordered,
// so 10.7 to 3.2 covers columns 3 to 10 inclusive, giving Rect(3, 5, 8, 1).
TEST_F(DDImageTest, StraightLinesOnTheSurfacePathBecomeFills)
{
    auto image = Make<RecordingImage>(20, 20, std::vector<uint32_t>(400, 0xFF000000));
    image->DrawLine(10.7, 5, 3.2, 5, Color(1, 2, 3), 0);
    ASSERT_EQ(image->mCalls, (std::vector<std::string>{"fill"}));
    EXPECT_EQ(image->mLastFill, Rect(3, 5, 8, 1));
    image->DrawLine(4, 9.9, 4, 2.1, Color(1, 2, 3), 0);
    EXPECT_EQ(image->mLastFill, Rect(4, 2, 1, 8));
    // A diagonal in mode 0 goes to the line routine. The same line in mode 2 records nothing, and
    // a fill in mode 1 takes the additive routine.
    image->DrawLine(0, 0, 5, 7, Color(1, 2, 3), 0);
    image->DrawLine(0, 0, 5, 7, Color(1, 2, 3), 2); // other draw modes draw nothing
    image->FillRect(Rect(1, 1, 2, 2), Color(1, 2, 3), 1);
    EXPECT_EQ(image->mCalls, (std::vector<std::string>{"fill", "fill", "line", "fill+"}));
    // Software drawing on the surface leaves it the only copy.
    EXPECT_NE(image->mSurface, nullptr);
    EXPECT_EQ(image->mPixels, nullptr);
}

// A transparent image keeps drawing in its pixels. With m3DOn set, even an opaque image with a
// surface draws in memory, because only the 3-D draw target is drawn through the device.
TEST_F(DDImageTest, DrawingGoesToMemoryForTransparentImagesAndIn3DMode)
{
    auto opaque = Make<RecordingImage>(4, 4, std::vector<uint32_t>(16, 0xFF000000));
    auto transparent = Make<RecordingImage>(4, 4, std::vector<uint32_t>(16, 0x00000000));
    transparent->FillRect(Rect(0, 0, 1, 1), Color(0, 0, 255), 0);
    EXPECT_TRUE(transparent->mCalls.empty());
    EXPECT_EQ(transparent->GetPixels()[0], 0xFF0000FFu);

    Display().m3DOn = true;
    opaque->FillRect(Rect(0, 1, 1, 1), Color(0, 255, 0), 0);
    // Index 4 is (0, 1) in the 4-wide image, the pixel the green fill covered.
    EXPECT_EQ(opaque->GetPixels()[4], 0xFF00FF00u);
    // The blit lands in memory too: the blue pixel over the first, the
    // transparent ones leave the rest.
    opaque->BlitImage(transparent.get(), 0, 0, Rect(0, 0, 4, 4), WhiteColor, 0);
    // The blit's result is in memory, and no surface routine was recorded.
    EXPECT_TRUE(opaque->mCalls.empty());
    EXPECT_EQ(opaque->GetPixels()[0], 0xFF0000FFu);
    EXPECT_EQ(opaque->GetPixels()[4], 0xFF00FF00u);

    // The screen image is the 3-D draw target: none of it is drawn here.
    DDImage* screen = Display().GetScreenImage();
    EXPECT_TRUE(screen->Is3DDrawTarget());
    EXPECT_TRUE(DDImage::Is3DDrawTargetImage(screen));
    EXPECT_FALSE(DDImage::Is3DDrawTargetImage(opaque.get()));
    // The drawing context asks the same question through the test the display installed.
    EXPECT_TRUE(Jorl::Is3DDrawTargetImage(screen));
    EXPECT_FALSE(Jorl::Is3DDrawTargetImage(opaque.get()));
    // The 3-D draw target cannot be locked. Fills on it leave both its pixels and the draw surface
    // untouched.
    EXPECT_FALSE(screen->LockSurface());
    EXPECT_FALSE(screen->UnlockSurface());
    screen->FillRect(Rect(0, 0, 10, 10), Color(255, 0, 0), 0);
    // Only the 3-D draw target reports the hardware polygon as handled, even with no vertices.
    // Every other image gets false and must draw in software.
    EXPECT_TRUE(screen->FillPolygonHardware(nullptr, 0, nullptr, WhiteColor, 0, 0, 0));
    EXPECT_EQ(screen->mPixels, nullptr);
    EXPECT_EQ(DisplayTest::SurfaceAt(*Display().mDrawSurface, 0, 0), 0u);
    EXPECT_FALSE(opaque->FillPolygonHardware(nullptr, 0, nullptr, WhiteColor, 0, 0, 0));
    // m3DOn is cleared by hand, so the fixture's later teardown sees a 2-D display.
    Display().m3DOn = false;
}

// In 3-D mode the cursor's save images still take a blit on their surface,
// where the cursor routines read it back; any other opaque image takes it
// in memory.
TEST_F(DDImageTest, InThe3DModeTheCursorSaveImagesStillBlitOnTheirSurface)
{
    // The two cursor save images and their surfaces are indexed together, so saves[i] draws on
    // surfaces[i].
    DDImage* saves[] = {Display().mOldCursorAreaImage, Display().mNewCursorAreaImage};
    Surface* surfaces[] = {Display().mOldCursorAreaSurface.get(), Display().mNewCursorAreaSurface.get()};
    auto other = Make(4, 4, std::vector<uint32_t>(16, 0xFF000000));
    ASSERT_NE(other->GetSurface(), nullptr);
    auto red = Make(2, 2, std::vector<uint32_t>(4, 0xFFFF0000));
    Display().m3DOn = true;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(saves[i], nullptr);
        DisplayTest::FillSurface(*surfaces[i], 0x000000FF);
        saves[i]->BlitImage(red.get(), 1, 1, Rect(0, 0, 2, 2), WhiteColor, 0);
        // The mask drops the top byte, so only the colour channels of the red blit are compared.
        EXPECT_EQ(DisplayTest::SurfaceAt(*surfaces[i], 1, 1) & 0xFFFFFFu, 0xFF0000u) << "drawn on the surface";
        // (0, 0) lies outside the blit at (1, 1) and keeps the blue fill.
        EXPECT_EQ(DisplayTest::SurfaceAt(*surfaces[i], 0, 0), 0x0000FFu);
        EXPECT_EQ(saves[i]->mPixels, nullptr) << "no memory copy left";
    }
    other->BlitImage(red.get(), 1, 1, Rect(0, 0, 2, 2), WhiteColor, 0);
    ASSERT_NE(other->mPixels, nullptr) << "drawn in memory";
    // Index 5 is (1, 1) in the 4-wide image, the first pixel the red blit covered.
    EXPECT_EQ(other->mPixels[5], 0xFFFF0000u);
    EXPECT_EQ(other->mSurface, nullptr) << "the surface went with the change";
    Display().m3DOn = false;
}

// In 3-D mode, a plain blit from a keyed source onto the draw target is copied straight between
// the two surfaces. The key leaves (10, 10) grey, and the opaque pixel lands at (11, 10).
TEST_F(DDImageTest, AKeyedSourceIsCopiedOntoThe3DDrawTargetBetweenSurfaces)
{
    DDImage* screen = Display().GetScreenImage();
    DisplayTest::FillSurface(*Display().mDrawSurface, 0x404040);
    auto source = Make(2, 1, {0x00000000, 0xFFFF0000});
    ASSERT_NE(source->GetSurface(), nullptr);
    Display().m3DOn = true;
    screen->BlitImage(source.get(), 10, 10, Rect(0, 0, 2, 1), WhiteColor, 0);
    EXPECT_EQ(DisplayTest::SurfaceAt(*Display().mDrawSurface, 10, 10), 0x404040u);
    EXPECT_EQ(DisplayTest::SurfaceAt(*Display().mDrawSurface, 11, 10), 0xFF0000u);
    // A tinted blit goes to the 3-D device instead.
    screen->BlitImage(source.get(), 20, 10, Rect(0, 0, 2, 1), Color(255, 0, 0), 0);
    // A tinted blit goes to the 3-D device instead, so nothing reaches the software draw surface.
    EXPECT_EQ(DisplayTest::SurfaceAt(*Display().mDrawSurface, 21, 10), 0x404040u);
    Display().m3DOn = false;
}

// Once drawing moves to video memory, the screen image works from the second surface alone. Clears
// and palette or alpha requests must cope with there being no pixels at all.
TEST_F(DDImageTest, ASurfaceOnlyImageHasNoPixelsToGive)
{
    Display().SetDrawInVideoMemory(true);
    DDImage* screen = Display().GetScreenImage();
    ASSERT_TRUE(screen->mSurfaceOnly);
    EXPECT_EQ(screen->GetPixels(), nullptr);
    screen->ClearRect(Rect(0, 0, 4, 4));
    screen->ClearBits();
    EXPECT_FALSE(screen->ConvertToPalette());
    EXPECT_EQ(screen->GetDisplayAlphaData(&Display()), nullptr);
    EXPECT_EQ(screen->mSurface, Display().mSecondSurface);
}

// The picture is released to the surface before memory is changed. Changing the wanted memory
// drops the surface, and the next GetSurface builds one in video memory that still holds both
// pixels.
TEST_F(DDImageTest, AChangeOfMemoryRebuildsTheSurfaceWithThePicture)
{
    auto image = Make(2, 1, {0xFF010203, 0xFF040506});
    ASSERT_NE(image->GetSurface(), nullptr);
    image->ReleaseBits();
    image->SetWantVideoMemory(true);
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->GetSurface(), nullptr);
    EXPECT_TRUE(image->mSurface->GetCaps() & DDSCAPS_VIDEOMEMORY);
    image->mPixels.reset();
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xFF010203, 0xFF040506}));
}

// A new empty image is all transparent. Its surface therefore carries a source key, and reading it
// back gives six zero words.
TEST_F(DDImageTest, AnEmptyImageBuildsAFullyTransparentSurface)
{
    DDImage image(&Display());
    image.CreateEmpty(3, 2);
    ASSERT_NE(image.GetSurface(), nullptr);
    ColorKey key;
    EXPECT_EQ(image.mSurface->GetColorKey(DDCKEY_SRCBLT, key), DD_OK);
    image.mPixels.reset();
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>(6, 0));
}

// GetDDImage gives the entry's image only when that image is a DDImage. An unshared handle, or an
// entry holding a plain MemoryImage, gives null.
TEST_F(DDImageTest, SharedHandlesGiveTheirEntrysDisplayImage)
{
    SharedImageEntry entry;
    auto image = std::make_unique<DDImage>(&Display());
    entry.mImage = image.get();
    SharedImageHandle handle(&entry);
    EXPECT_EQ(handle.GetDDImage(), image.get());
    MemoryImage plain(host.get());
    SharedImageHandle unshared;
    unshared.SetUnshared(&plain);
    EXPECT_EQ(unshared.GetDDImage(), nullptr);
    // SetUnshared on a handle that had an entry replaces it, so the handle no longer reaches the
    // DDImage.
    handle.SetUnshared(&plain);
    EXPECT_EQ(handle.GetDDImage(), nullptr); // the unshared image lets go of the entry
    SharedImageEntry memoryEntry;
    memoryEntry.mImage = &plain;
    SharedImageHandle memoryHandle(&memoryEntry);
    EXPECT_EQ(memoryHandle.GetDDImage(), nullptr);
}

// Attaching a surface resizes the image to that surface and discards the 2x2 pixels. Its picture
// then comes only from the surface.
TEST_F(DDImageTest, AdoptingASurfaceTakesItsSizeAndDropsOlderPixels)
{
    auto image = Make(2, 2, std::vector<uint32_t>(4, 0xFF010101));
    DisplayTest::FillSurface(*Display().mOldCursorAreaSurface, 0x00FEDCBA);
    image->AttachSurface(Display().mOldCursorAreaSurface);
    EXPECT_TRUE(image->mAdopted);
    EXPECT_EQ(image->mWidth, 450);
    EXPECT_EQ(image->mHeight, 128);
    EXPECT_EQ(image->mPixels, nullptr);
    // The last pixel, at index 450*128-1, reads back with opaque alpha although its surface word
    // has a zero top byte.
    EXPECT_EQ(image->GetPixels()[450 * 128 - 1], 0xFFFEDCBAu);
    // Destroying the image must leave the adopted surface unlocked, because the display keeps
    // using it.
    image.reset();
    EXPECT_FALSE(Display().mOldCursorAreaSurface->IsLocked());
}

// A default-constructed DDImage finds the display through the host, and registers itself with both
// the display's and the host's image sets.
TEST_F(DDImageTest, TheDefaultConstructorJoinsThePublishedApplicationsDisplay)
{
    DDImage image;
    EXPECT_EQ(image.mDisplay, &Display());
    EXPECT_EQ(image.mApplication, host.get());
    EXPECT_TRUE(Display().mImageSet.count(&image));
    EXPECT_TRUE(host->mImages.count(&image));
}

} // namespace

// Software mode: what is drawn into the screen image reaches the draw
// surface, in each depth, through every shape's surface routine.
TEST_F(DDImageTest, TheSoftwareScreenShowsWhatIsDrawn)
{
    // Each field holds the raw surface word expected for one shape in that depth. In 5-6-5, the
    // line's white 0xF7DE differs from the fill's 0xFFFF.
    struct Case {
        DisplayOptions options;
        uint32_t white, plusRed, lineWhite, black;
    } cases[] = {
        {{}, 0x00FEFEFE, 0x00FFFEFE, 0x00FEFEFE, 0},
        {{EmulatedDepth::Rgb565}, 0xFFFF, 0xFFFF, 0xF7DE, 0},
    };
    for (const Case& c : cases) {
        Use(c.options);
        DDImage* screen = Display().GetScreenImage();
        Surface& surface = *Display().mDrawSurface;
        screen->FillRect(Rect(1, 1, 2, 2), Color(255, 255, 255), 0);
        EXPECT_EQ(DisplayTest::SurfaceAt(surface, 1, 1), c.white);
        EXPECT_EQ(DisplayTest::SurfaceAt(surface, 2, 2), c.white);
        EXPECT_EQ(DisplayTest::SurfaceAt(surface, 3, 3), c.black);
        // Draw mode 1 adds red to the white pixel, and the red channel saturates at its maximum.
        screen->FillRect(Rect(1, 1, 1, 1), Color(255, 0, 0), 1);
        EXPECT_EQ(DisplayTest::SurfaceAt(surface, 1, 1), c.plusRed) << "additive saturates";
        screen->DrawLine(10, 10, 15, 12, Color(255, 255, 255), 0);
        EXPECT_EQ(DisplayTest::SurfaceAt(surface, 10, 10), c.lineWhite);
        EXPECT_EQ(DisplayTest::SurfaceAt(surface, 15, 12), c.lineWhite);
        screen->DrawLineAntiAliased(20, 10, 24, 12, Color(255, 255, 255), 0);
        EXPECT_NE(DisplayTest::SurfaceAt(surface, 21, 10), 0u);
        // (22, 12) is a neighbour the anti-aliased line gives no weight, so it stays black.
        EXPECT_EQ(DisplayTest::SurfaceAt(surface, 22, 12), 0u) << "a weight-0 neighbour";
        // Coverage 255 paints the first pixel of the two-pixel span, and coverage 0 leaves the
        // second black.
        const uint8_t coverage[2] = {255, 0};
        const Span span{30, 30, 2};
        screen->FillSpansWithCoverage(&span, 1, Color(255, 255, 255), 0, coverage, 30, 30, 2);
        EXPECT_NE(DisplayTest::SurfaceAt(surface, 30, 30), 0u);
        EXPECT_EQ(DisplayTest::SurfaceAt(surface, 31, 30), 0u);
    }
}

TEST_F(DDImageTest, OffScreenImagesShowWhatIsDrawnOnEitherPath)
{
    auto transparent = Make(4, 4, std::vector<uint32_t>(16, 0));
    transparent->DrawLine(0, 0, 3, 3, Color(0, 255, 0), 0);
    // Index 5 is (1, 1), on the diagonal. Both paths give the same 0xFF00FE00, whether written in
    // memory or read back from the surface.
    EXPECT_EQ(Pixels(*transparent)[5], 0xFF00FE00u) << "memory path";
    auto opaque = Make(4, 4, std::vector<uint32_t>(16, 0xFF000000));
    ASSERT_NE(opaque->GetSurface(), nullptr);
    opaque->DrawLine(0, 0, 3, 3, Color(0, 255, 0), 0);
    EXPECT_EQ(opaque->mPixels, nullptr) << "the surface holds the only picture";
    EXPECT_EQ(Pixels(*opaque)[5], 0xFF00FE00u) << "read back from the surface";
}

// A colour key keeps a transparent image's fills and blits on the surface
// (lines still go to memory); force-memory sends everything to memory.
TEST_F(DDImageTest, ColourKeyAndForceMemoryChooseThePath)
{
    // Only the corner pixel is transparent, and SetColourKeyFromCorner keys the surface on it.
    // Fills and blits then stay on the surface, while the diagonal line is not recorded and so
    // goes to memory.
    auto keyed = Make<RecordingImage>(4, 4, {0x00000000, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00,
                                              0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00,
                                              0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00});
    auto source = Make(1, 1, {0xFFFF0000});
    keyed->SetColourKeyFromCorner();
    ASSERT_TRUE(keyed->mColourKeyed);
    keyed->FillRect(Rect(1, 1, 1, 1), Color(0, 0, 255), 0);
    keyed->BlitImage(source.get(), 2, 2, Rect(0, 0, 1, 1), WhiteColor, 0);
    keyed->DrawLine(0, 1, 3, 2, Color(0, 0, 255), 0);
    EXPECT_EQ(keyed->mCalls, (std::vector<std::string>{"fill", "blit"}));
    // Blitting from an image marks it as a source.
    EXPECT_TRUE(source->mUsedAsSource);

    auto forced = Make<RecordingImage>(2, 2, std::vector<uint32_t>(4, 0xFF000000));
    // mForceMemory sends even an opaque image with a surface to the memory path, so no surface
    // routine is recorded.
    forced->mForceMemory = true;
    forced->FillRect(Rect(0, 0, 1, 1), Color(0, 0, 255), 0);
    EXPECT_TRUE(forced->mCalls.empty());
    EXPECT_EQ(Pixels(*forced)[0], 0xFF0000FFu);
}

// Mode 2 draws nothing in a fill, but the memory copy is still dropped. The surface becomes the
// only picture and keeps the old colour.
TEST_F(DDImageTest, OtherDrawModesDrawNothingButStillDropTheMemoryCopies)
{
    auto image = Make(2, 2, std::vector<uint32_t>(4, 0xFF204060));
    ASSERT_NE(image->GetSurface(), nullptr);
    ASSERT_NE(image->mPixels, nullptr);
    image->FillRect(Rect(0, 0, 2, 2), Color(255, 255, 255), 2);
    EXPECT_EQ(image->mPixels, nullptr);
    EXPECT_EQ(Pixels(*image), std::vector<uint32_t>(4, 0xFF204060));
}

// Only the first eight coverage entries are 255; the rest are zero. The caller's span array must
// come back unchanged, whatever offsets the 3-D path applies to the spans.
TEST_F(DDImageTest, CoverageSpansOnThe3DTargetLeaveTheCallersSpansAlone)
{
    DDImage* screen = Display().GetScreenImage();
    Display().m3DOn = true;
    const uint8_t coverage[16] = {255, 255, 255, 255, 255, 255, 255, 255};
    Span spans[] = {{10, 5, 3}, {11, 4, 2}};
    screen->FillSpansWithCoverage(spans, 2, Color(255, 255, 255), 0, coverage, 4, 10, 4);
    EXPECT_EQ(spans[0].mX, 5);
    EXPECT_EQ(spans[0].mY, 10);
    EXPECT_EQ(spans[1].mX, 4);
    EXPECT_EQ(spans[1].mY, 11);
    Display().m3DOn = false;
}

// A transform pushed on the 3-D device keeps blits off the plain copy
// between surfaces; the drawing context knows its destination is drawn in 3-D.
TEST_F(DDImageTest, APushedTransformAndThe3DFlag)
{
    DDImage* screen = Display().GetScreenImage();
    DisplayTest::FillSurface(*Display().mDrawSurface, 0x404040);
    auto source = Make(1, 1, {0xFFFF0000});
    ASSERT_NE(source->GetSurface(), nullptr);
    Display().m3DOn = true;
    // Graphics reports m3D only for the draw target, and only while m3DOn is set.
    EXPECT_TRUE(Graphics(screen).m3D);
    EXPECT_FALSE(Graphics(source.get()).m3D);
    Matrix3x3 moved;
    moved.Translate(1, 0);
    Display().m3DDevice->PushTransform(moved);
    EXPECT_TRUE(Display().m3DDevice->IsTransformPushed());
    // With a transform pushed, the straight copy between surfaces is not taken, so (10, 10) stays
    // grey. After the pop, the same blit copies the red pixel there.
    screen->BlitImage(source.get(), 10, 10, Rect(0, 0, 1, 1), WhiteColor, 0);
    EXPECT_EQ(DisplayTest::SurfaceAt(*Display().mDrawSurface, 10, 10), 0x404040u);
    Display().m3DDevice->PopTransform();
    EXPECT_FALSE(Display().m3DDevice->IsTransformPushed());
    screen->BlitImage(source.get(), 10, 10, Rect(0, 0, 1, 1), WhiteColor, 0);
    EXPECT_EQ(DisplayTest::SurfaceAt(*Display().mDrawSurface, 10, 10), 0xFF0000u);
    Display().m3DOn = false;
}

// Every route of the blit onto the software screen: the run-length route
// for partial alpha, the copy between surfaces and the software copy for
// sources without it, the dynamic route, additive and mirrored.
TEST_F(DDImageTest, BlitsReachTheSoftwareScreenByEachRoute)
{
    DDImage* screen = Display().GetScreenImage();
    Surface& surface = *Display().mDrawSurface;
    DisplayTest::FillSurface(surface, 0x00FFFFFF);
    auto at = [&](int x, int y) { return DisplayTest::SurfaceAt(surface, x, y); };
    // The row holds one opaque, one fully transparent and one half-transparent pixel. This sends
    // the blit down the run-length route.
    const std::vector<uint32_t> row = {0xFF204080, 0x00000000, 0x80FF0000};

    auto sprite = Make(3, 1, row);
    screen->BlitImage(sprite.get(), 0, 0, Rect(0, 0, 3, 1), WhiteColor, 0);
    EXPECT_EQ(at(0, 0), 0xFF204080u) << "opaque: the display word, alpha on top";
    EXPECT_EQ(at(1, 0), 0x00FFFFFFu);
    // 0x80FF0000 over white keeps red at 0xFF, halves green and blue to 0x7F, and writes 0x80 into
    // the top byte, giving 0x80FF7F7F.
    EXPECT_EQ(at(2, 0), 0x007F7F7Fu + 0x80800000u);
    EXPECT_TRUE(sprite->mUsedAsSource);

    auto keyed = Make(2, 1, {0x00000000, 0xFF00FF00});
    ASSERT_NE(keyed->GetSurface(), nullptr);
    screen->BlitImage(keyed.get(), 0, 1, Rect(0, 0, 2, 1), WhiteColor, 0);
    EXPECT_EQ(at(0, 1), 0x00FFFFFFu) << "copied between surfaces through the key";
    EXPECT_EQ(at(1, 1), 0x0000FF00u);

    MemoryImage plain(host.get());
    const uint32_t plainPixels[2] = {0x00000000, 0xFF0000FF};
    plain.AssignPixels(plainPixels, 2, 1, true);
    screen->BlitImage(&plain, 0, 2, Rect(0, 0, 2, 1), WhiteColor, 0);
    // A plain MemoryImage with only alpha 0 and 255 takes the software copy. The transparent pixel
    // is skipped, and the blit builds neither of the run-length tables.
    EXPECT_EQ(at(0, 2), 0x00FFFFFFu) << "software copy skips alpha 0";
    EXPECT_EQ(at(1, 2), 0xFF0000FFu);
    EXPECT_EQ(plain.mRunLengthAlphaData, nullptr) << "the copy reads no run data";
    EXPECT_EQ(plain.mRunLengthAdditiveData, nullptr);

    auto dynamic = Make(1, 1, {0x80FF0000});
    // A dynamic image is blended from its straight pixels. Half red over black gives 0x7F0000 with
    // a zero top byte, and no display-format copy is built.
    dynamic->SetDynamic(true);
    DisplayTest::FillSurfaceRect(surface, WinRect{0, 3, 1, 4}, 0);
    screen->BlitImage(dynamic.get(), 0, 3, Rect(0, 0, 1, 1), WhiteColor, 0);
    EXPECT_EQ(at(0, 3), 0x007F0000u) << "straight pixel blended, top byte 0";
    EXPECT_EQ(dynamic->mDisplayFormatData, nullptr) << "no other form built";

    DisplayTest::FillSurfaceRect(surface, WinRect{0, 4, 3, 5}, 0x00F01000);
    screen->BlitImage(sprite.get(), 0, 4, Rect(0, 0, 3, 1), WhiteColor, 1);
    // Mode 1 adds channel by channel: 0x20+0xF0 saturates to 0xFF, 0x40+0x10 is 0x50 and 0x80+0 is
    // 0x80, giving 0x00FF5080.
    EXPECT_EQ(at(0, 4), 0x00FF5080u) << "additive saturates";
    EXPECT_EQ(at(1, 4), 0x00F01000u) << "black adds nothing";

    DisplayTest::FillSurfaceRect(surface, WinRect{0, 5, 3, 6}, 0x00FFFFFF);
    screen->BlitImageMirrored(sprite.get(), 0, 5, Rect(0, 0, 3, 1), WhiteColor, 0);
    // The mirrored blit reverses the row, so the opaque pixel lands in column 2 and the half red
    // one in column 0.
    EXPECT_EQ(at(2, 5), 0xFF204080u);
    EXPECT_EQ(at(1, 5), 0x00FFFFFFu);
    EXPECT_EQ(at(0, 5), 0x007F7F7Fu + 0x80800000u);
}

TEST_F(DDImageTest, OffScreenBlitsLandInMemoryAndOnSurfaces)
{
    {
        // A transparent destination composites in memory.
        auto layer = Make(2, 1, {0x00000000, 0xFF0000FF});
        auto half = Make(1, 1, {0x80FF0000});
        layer->BlitImage(half.get(), 0, 0, Rect(0, 0, 1, 1), WhiteColor, 0);
        layer->BlitImage(half.get(), 1, 0, Rect(0, 0, 1, 1), WhiteColor, 0);
        // Half red over a transparent pixel gives 0x80FE0000. Over opaque blue it mixes to
        // 0xFF7F007F, and the destination stays opaque.
        EXPECT_EQ(Pixels(*layer), (std::vector<uint32_t>{0x80FE0000, 0xFF7F007F}));
    }
    // An opaque one with a surface takes the blit on the surface (5-6-5 here).
    Use({EmulatedDepth::Rgb565});
    auto opaque = Make(1, 1, {0xFF000000});
    auto white = Make(1, 1, {0xFFFFFFFF});
    ASSERT_NE(opaque->GetSurface(), nullptr);
    opaque->BlitImage(white.get(), 0, 0, Rect(0, 0, 1, 1), Color(128, 128, 128), 0);
    EXPECT_EQ(opaque->mPixels, nullptr);
    // White tinted by grey 128 and kept at 5-6-5 precision reads back as 0x78 red and blue and
    // 0x7C green.
    EXPECT_EQ(Pixels(*opaque)[0], 0xFF787C78u) << "grey 5-6-5 loop, k = 16, read back";
}

// Rotated and fractional blits on the surface path, in each depth.
TEST_F(DDImageTest, RotatedBlitsDrawOnTheSurfaceInEachDepth)
{
    struct Case {
        DisplayOptions options;
        uint32_t white; // an opaque white part sampled on its texels, over black
    } cases[] = {{{}, 0x00FDFDFD}, {{EmulatedDepth::Rgb565}, 0xFFFF}, {{EmulatedDepth::Rgb555}, 0x7FFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.options.emulatedDepth));
        Use(c.options);
        auto dest = Make(6, 4, std::vector<uint32_t>(24, 0xFF000000));
        auto white = Make(3, 3, std::vector<uint32_t>(9, 0xFFFFFFFF));
        Surface* surface = dest->GetSurface();
        ASSERT_NE(surface, nullptr);
        // At angle 0, the 3x3 part at (1, 1) leaves its first column out. Its white then appears
        // at columns 2 and 3, and column 1 stays black.
        dest->BlitImageRotated(white.get(), 1, 1, Rect(0, 0, 3, 3), Rect(0, 0, 6, 4), WhiteColor, 0, 0.0, 0, 0);
        EXPECT_TRUE(white->mUsedAsSource);
        EXPECT_EQ(dest->mPixels, nullptr) << "the surface holds the picture";
        EXPECT_EQ(DisplayTest::SurfaceAt(*surface, 2, 1), c.white);
        EXPECT_EQ(DisplayTest::SurfaceAt(*surface, 2, 2), c.white);
        EXPECT_EQ(DisplayTest::SurfaceAt(*surface, 1, 1), 0u) << "the part's first column is left out";
        EXPECT_EQ(DisplayTest::SurfaceAt(*surface, 3, 1), 0u);
        // Half a pixel right: column 4 mixes texels 0 and 1.
        dest->BlitImageAtFloat(white.get(), 3.5f, 1.0f, Rect(0, 0, 3, 3), Rect(0, 0, 6, 4), WhiteColor, 0);
        EXPECT_NE(DisplayTest::SurfaceAt(*surface, 4, 1), 0u);
        EXPECT_EQ(DisplayTest::SurfaceAt(*surface, 3, 1), 0u);
    }
}

// The same 3x3 white part is drawn onto different destinations to show each path: nothing on a
// surface-only image, memory in 3-D mode, the surface when keyed, and no change on a 24-bit
// surface.
TEST_F(DDImageTest, RotatedBlitsChooseTheirPathAsTheOtherBlitsDo)
{
    auto white = Make(3, 3, std::vector<uint32_t>(9, 0xFFFFFFFF));
    auto draw = [&](DDImage& dest) {
        dest.BlitImageRotated(white.get(), 1, 1, Rect(0, 0, 3, 3), Rect(0, 0, 4, 4), WhiteColor, 0, 0.0, 0, 0);
    };
    // A surface-only destination: nothing at all.
    auto screenLike = Make(4, 4, std::vector<uint32_t>(16, 0xFF000000));
    Surface* surface = screenLike->GetSurface();
    ASSERT_NE(surface, nullptr);
    // mSurfaceOnly is forced on a normal image, so the rotated blit has no path and draws nothing.
    // The flag is reset straight after.
    screenLike->mSurfaceOnly = true;
    draw(*screenLike);
    EXPECT_EQ(DisplayTest::SurfaceAt(*surface, 2, 1), 0u);
    screenLike->mSurfaceOnly = false;

    // In 3-D mode a destination that is not the draw target draws in memory.
    Display().m3DOn = true;
    draw(*screenLike);
    Display().m3DOn = false;
    ASSERT_NE(screenLike->mPixels, nullptr);
    // Index 1*4+2 is (2, 1). The memory writer makes it opaque 0xFFFDFDFD, as its coverage is
    // above 250.
    EXPECT_EQ(Pixels(*screenLike)[1 * 4 + 2], 0xFFFDFDFDu) << "the memory writer: opaque above coverage 250";

    // A transparent destination keyed by its corner stays on the surface.
    std::vector<uint32_t> pixels(16, 0xFF000000);
    pixels[0] = 0;
    auto keyed = Make(4, 4, pixels);
    keyed->SetColourKeyFromCorner();
    ASSERT_TRUE(keyed->mColourKeyed);
    draw(*keyed);
    EXPECT_EQ(keyed->mPixels, nullptr);
    EXPECT_EQ(DisplayTest::SurfaceAt(*keyed->GetSurface(), 2, 1), 0x00FDFDFDu);

    // A surface of 24 bits is locked and let go, and nothing changes.
    auto odd = Make(4, 4, std::vector<uint32_t>(16, 0xFF000000));
    // A 24-bit format matches none of the layouts the rotated blit writes. The blit must still
    // lock, unlock and leave the surface unchanged.
    odd->AttachSurface(std::make_shared<Surface>(nullptr, 4, 4, PixelFormat{24, 0xFF0000, 0xFF00, 0xFF, 0},
                                                 DDSCAPS_SYSTEMMEMORY, kNoWindow));
    draw(*odd);
    EXPECT_FALSE(odd->GetSurface()->IsLocked());
    EXPECT_EQ(DisplayTest::SurfaceAt(*odd->GetSurface(), 2, 1), 0u);
}

TEST_F(DDImageTest, StretchesOnTheSurfaceFlipAddAndTintOnce)
{
    auto ramp = Make(3, 1, {0xFF400000, 0xFF800000, 0xFFC00000});
    auto dest = Make(6, 3, std::vector<uint32_t>(18, 0xFF000000));
    Surface* surface = dest->GetSurface();
    ASSERT_NE(surface, nullptr);
    auto at = [&](int x, int y) { return DisplayTest::SurfaceAt(*surface, x, y); };
    // A negative width draws what the mirrored stretch draws.
    dest->BlitImageStretched(ramp.get(), Rect(3, 0, -3, 1), Rect(0, 0, 3, 1), Rect(0, 0, 6, 3), WhiteColor, 0, true);
    dest->BlitImageStretchedMirrored(ramp.get(), Rect(3, 0, 3, 1), Rect(0, 0, 3, 1), Rect(0, 0, 6, 3), WhiteColor, 0,
                                     true);
    EXPECT_EQ(at(0, 0), 0xFFC00000u);
    EXPECT_EQ(at(2, 0), 0xFF400000u);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(at(x, 0), at(x + 3, 0)) << x;
    // Draw mode 2 adds on the quick surface path.
    DisplayTest::FillSurfaceRect(*surface, WinRect{0, 1, 6, 2}, 0x00500000);
    // Mode 2 adds onto 0x500000 here. The first pixel gives 0x40+0x50 = 0x90, and the last
    // saturates at 0xFF.
    dest->BlitImageStretched(ramp.get(), Rect(0, 1, 6, 1), Rect(0, 0, 3, 1), Rect(0, 0, 6, 3), WhiteColor, 2, true);
    EXPECT_EQ(at(0, 1), 0x00900000u);
    EXPECT_EQ(at(5, 1), 0x00FF0000u) << "saturated";
    // The smooth quality goes through a scratch picture blitted with the
    // colour: half the alpha leaves half the red, not a quarter.
    auto white = Make(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    // The final false selects the smooth stretch. The tint's half alpha is applied once, so red at
    // (2, 2) lands near 128 with green and blue at zero.
    dest->BlitImageStretched(white.get(), Rect(0, 2, 6, 1), Rect(0, 0, 2, 2), Rect(0, 0, 6, 3),
                             Color(255, 0, 0, 128), 0, false);
    EXPECT_NEAR(int((at(2, 2) >> 16) & 0xFF), 128, 3);
    EXPECT_EQ(at(2, 2) & 0xFFFF, 0u);
}

TEST_F(DDImageTest, MatrixBlitsDrawOnSurfacesOfKnownLayoutsOnly)
{
    // The span fillers are set up first, because the matrix and triangle blits below draw through
    // them.
    InitSpanFillers();
    auto white = Make(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
    struct Case {
        PixelFormat format;
        bool drawn;
    } cases[] = {
        {kFormatXRGB8888, true},
        {kFormatRGB565, true},
        {kFormatRGB555, true},
        // Another 16-bit layout would be written as 32-bit pixels.
        {PixelFormat{16, 0x0F00, 0x00F0, 0x000F, 0}, false},
        {PixelFormat{16, 0x001F, 0x07E0, 0xF800, 0}, false},
    };
    for (const Case& c : cases) {
        auto dest = Make(8, 8, std::vector<uint32_t>(64, 0xFF000000));
        // Each case attaches a fresh 8x8 surface in its own format. Only the three known layouts
        // should receive any drawing.
        auto surface = std::make_shared<Surface>(nullptr, 8, 8, c.format, DDSCAPS_SYSTEMMEMORY, kNoWindow);
        dest->AttachSurface(surface);
        // The identity matrix centres the 4x4 white part on (4, 4), which covers (3, 3). The
        // single triangle spans rows 6 to 8 and covers (1, 6).
        dest->BlitImageMatrix(white.get(), 4.0f, 4.0f, Matrix3x3(), Rect(0, 0, 8, 8), WhiteColor, 0, Rect(0, 0, 4, 4),
                              false);
        const TriVertex triangle[1][3] = {{{0, 6, 0, 0, 0}, {8, 6, 1, 0, 0}, {0, 8, 0, 1, 0}}};
        dest->BlitTexturedTriangles(white.get(), triangle, 1, Rect(0, 0, 8, 8), WhiteColor, 0, 0, 0, false);
        EXPECT_FALSE(surface->IsLocked());
        const std::vector<uint32_t> words = DisplayTest::ReadSurface(*surface);
        // The red mask is streamed so a failure shows which format case it came from.
        EXPECT_EQ(words[3 * 8 + 3] != 0, c.drawn) << c.format.redMask;
        EXPECT_EQ(words[6 * 8 + 1] != 0, c.drawn) << c.format.redMask;
        EXPECT_EQ(words[0], 0u) << "outside the picture";
    }
}
