// Display surfaces in memory, the display object, headless presentation,
// and the 3-D devices an adapter offers.
#include "engine/platform/video/Adapter.h"
#include "engine/platform/video/DisplayDriver.h"
#include "engine/platform/video/DisplaySurfaces.h"
#include "engine/platform/video/RenderDevice.h"
#include "engine/platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Jorl::Platform {
namespace {

// Window procedure that handles nothing and returns 0; SetUp gives it to the headless backend so
// the test window has a procedure.
LResult NoProc(WindowHandle, uint32_t, WParam, LParam)
{
    return 0;
}

// Pixel words of a surface through a lock, row by row.
std::vector<uint32_t> Read(Surface& s)
{
    // EXPECT rather than ASSERT, because gtest's fatal assertions compile only in functions that
    // return void. A null rectangle locks the whole surface.
    SurfaceDesc d;
    EXPECT_EQ(s.Lock(nullptr, d, DDLOCK_READONLY), DD_OK);
    std::vector<uint32_t> out;
    const int bytes = d.format.BytesPerPixel();
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            // v starts at zero, so a 2-byte pixel fills only its first two bytes. On a
            // little-endian host, 0xF800 stored in RGB565 reads back as 0x0000F800.
            uint32_t v = 0;
            // Rows are stepped by pitch, not by width times bytes, because rows can be padded. A
            // 5-pixel RGB565 row takes 10 bytes but has a pitch of 12.
            std::memcpy(&v, d.pixels + y * d.pitch + x * bytes, size_t(bytes));
            out.push_back(v);
        }
    s.Unlock();
    return out;
}

// Does the reverse of Read. words is taken row-major (y * width + x) and must hold at least width
// * height entries. Only the low BytesPerPixel bytes of each word are stored, so a 16-bit surface
// keeps 16 bits of each word.
void Write(Surface& s, const std::vector<uint32_t>& words)
{
    SurfaceDesc d;
    // If the lock fails, the function returns here and nothing is written.
    ASSERT_EQ(s.Lock(nullptr, d, DDLOCK_WAIT), DD_OK);
    const int bytes = d.format.BytesPerPixel();
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            std::memcpy(d.pixels + y * d.pitch + x * bytes, &words[size_t(y * d.width + x)], size_t(bytes));
    s.Unlock();
}

// Builds a system-memory offscreen surface directly, with a null first argument and no window, so
// tests can blit between surfaces without a driver or display object.
SurfacePtr Make(int w, int h, const PixelFormat& f)
{
    return std::make_shared<Surface>(nullptr, w, h, f, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, kNoWindow);
}

TEST(SurfaceTest, BltCopiesStretchesAndSkipsTheSourceKey)
{
    // Source 2 x 2: 1 2 / 3 4; destination 4 x 2 starting as 9s.
    struct Case {
        const char* what;
        // Rectangles are left, top, right, bottom, with right and bottom exclusive: {1, 0, 2, 1}
        // is the single pixel at x 1, y 0.
        WinRect dest;
        WinRect source;
        bool keyed;
        // The destination's eight words, row by row, after the blit.
        std::vector<uint32_t> expected;
    };
    // Worked cases. Stretching 2 wide to 4 wide covers two destination pixels with each source
    // pixel, so row 0 becomes 1 1 2 2. Shrinking the row 1 2 to one pixel expects 2. With key 2 in
    // the stretched case, destination x 2 and 3 both come from the keyed pixel and keep their 9s.
    const Case cases[] = {
        {"copy one pixel", {1, 0, 2, 1}, {1, 1, 2, 2}, false, {9, 4, 9, 9, 9, 9, 9, 9}},
        {"stretch 2x horizontally", {0, 0, 4, 2}, {0, 0, 2, 2}, false, {1, 1, 2, 2, 3, 3, 4, 4}},
        {"shrink a row to one pixel", {3, 1, 4, 2}, {0, 0, 2, 1}, false, {9, 9, 9, 9, 9, 9, 9, 2}},
        {"key 2 is skipped", {0, 0, 2, 2}, {0, 0, 2, 2}, true, {1, 9, 9, 9, 3, 4, 9, 9}},
        {"stretched with key", {0, 0, 4, 2}, {0, 0, 2, 2}, true, {1, 1, 9, 9, 3, 3, 4, 4}},
    };
    // Every value used, 1 to 9, fits in 16 bits, so the same expectations hold for both pixel
    // formats.
    for (const PixelFormat& format : {kFormatXRGB8888, kFormatRGB565}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SurfacePtr src = Make(2, 2, format), dst = Make(4, 2, format);
            Write(*src, {1, 2, 3, 4});
            Write(*dst, std::vector<uint32_t>(8, 9));
            // The key covers only the value 2. It is set even for unkeyed cases, which shows the
            // key has no effect unless DDBLT_KEYSRC is passed.
            const ColorKey key{2, 2};
            src->SetColorKey(DDCKEY_SRCBLT, &key);
            EXPECT_EQ(dst->Blt(&c.dest, src.get(), &c.source, DDBLT_WAIT | (c.keyed ? DDBLT_KEYSRC : 0), nullptr),
                      DD_OK);
            EXPECT_EQ(Read(*dst), c.expected);
        }
    }
}

// Keyed copies of whole rows (taken several pixels at a time) keep every
// destination pixel whose source lies in the key's range, for ranges that
// are one value, wide, reversed or beyond what 16 bits hold, and for rows
// whose length leaves a tail.
TEST(SurfaceTest, KeyedRowsSkipExactlyTheKeyRange)
{
    const struct {
        const char* what;
        ColorKey key;
    } keys[] = {
        {"one value", {0x1234, 0x1234}},
        {"a range", {0x1000, 0x9000}},
        {"the top values", {0xFFF0, 0xFFFFFFFF}},
        {"reversed: nothing", {0x9000, 0x1000}},
        {"beyond 16 bits", {0x10000, 0x20000}},
        {"everything", {0, 0xFFFFFFFF}},
    };
    for (const PixelFormat& format : {kFormatXRGB8888, kFormatRGB565}) {
        // A 16-bit surface stores only the low 16 bits of each word, so source and before are
        // masked to what Read will return for that format.
        const uint32_t mask = format.BytesPerPixel() == 2 ? 0xFFFFu : 0xFFFFFFFFu;
        // Widths below, at and just above multiples of eight give rows with and without a leftover
        // tail.
        for (int width : {1, 7, 8, 9, 17, 33}) {
            std::vector<uint32_t> source(size_t(width) * 2), before(size_t(width) * 2);
            for (size_t i = 0; i < source.size(); ++i) {
                // Values on both sides of every range above, and on its edges.
                static const uint32_t kValues[] = {0x1234, 0x0FFF, 0x1000, 0x9000, 0x9001, 0xFFF0,
                                                   0xFFFF, 0x0000, 0x10000, 0x1FFFF, 0x80001234};
                // 7 and 11 share no factor, so stepping by 7 modulo 11 cycles through all eleven
                // values. For example, i 0, 1 and 2 give 0x1234, 0x10000 and 0x9000.
                source[i] = kValues[(i * 7) % 11] & mask;
                // Each destination pixel starts with a different value, so a kept pixel can be
                // told apart from an overwritten one.
                before[i] = (0xA5A50000u + uint32_t(i)) & mask;
            }
            for (const auto& k : keys) {
                SCOPED_TRACE(std::string(k.what) + ", " + std::to_string(width) + " wide, " +
                             std::to_string(format.bitsPerPixel) + " bits");
                SurfacePtr src = Make(width, 2, format), dst = Make(width, 2, format);
                Write(*src, source);
                Write(*dst, before);
                src->SetColorKey(DDCKEY_SRCBLT, &k.key);
                const WinRect all{0, 0, width, 2};
                ASSERT_EQ(dst->Blt(&all, src.get(), &all, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
                // Model of the keyed copy: a source value within [low, high], inclusive, leaves
                // the old destination pixel. A reversed range matches nothing. On 16 bits the
                // "beyond 16 bits" range also matches nothing, since masked values stay at or
                // below 0xFFFF. On 32 bits, 0x80001234 lies in "the top values", so that pixel
                // keeps its old value.
                std::vector<uint32_t> expected = before;
                for (size_t i = 0; i < source.size(); ++i)
                    if (!(source[i] >= k.key.low && source[i] <= k.key.high))
                        expected[i] = source[i];
                EXPECT_EQ(Read(*dst), expected);
            }
        }
    }
}

TEST(SurfaceTest, BltRefusesWhatDisplayMemoryRefuses)
{
    SurfacePtr a = Make(4, 4, kFormatXRGB8888), b = Make(4, 4, kFormatXRGB8888), c = Make(4, 4, kFormatRGB565);
    // outside runs to 6 on a 4 x 4 surface. It is rejected on either side with no clipping,
    // because these surfaces have no clipper.
    const WinRect outside{2, 2, 6, 6}, inside{0, 0, 2, 2};
    EXPECT_EQ(a->Blt(&outside, b.get(), &inside, 0, nullptr), DDERR_INVALIDRECT);
    EXPECT_EQ(a->Blt(&inside, b.get(), &outside, 0, nullptr), DDERR_INVALIDRECT);
    // The formats differ (32-bit against 16-bit), and the call is refused rather than converting.
    EXPECT_EQ(a->Blt(nullptr, c.get(), nullptr, 0, nullptr), DDERR_INVALIDPIXELFORMAT);
    // With no source surface and no fill flag there is nothing to blit.
    EXPECT_EQ(a->Blt(nullptr, nullptr, nullptr, 0, nullptr), DDERR_INVALIDPARAMS);
    SurfaceDesc d;
    ASSERT_EQ(b->Lock(nullptr, d, DDLOCK_WAIT), DD_OK);
    // While b is locked it can be neither a blit source nor locked again. Locks do not nest, so
    // the second Unlock reports that b is not locked.
    EXPECT_EQ(a->Blt(nullptr, b.get(), nullptr, 0, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(b->Lock(nullptr, d, DDLOCK_WAIT), DDERR_SURFACEBUSY);
    EXPECT_EQ(b->Unlock(), DD_OK);
    EXPECT_EQ(b->Unlock(), DDERR_NOTLOCKED);
    ColorKey key;
    // No key has been set on a, so asking for one fails.
    EXPECT_EQ(a->GetColorKey(DDCKEY_SRCBLT, key), DDERR_NOCOLORKEY);
}

TEST(SurfaceTest, LockOfARectanglePointsAtItsFirstPixel)
{
    SurfacePtr s = Make(5, 3, kFormatRGB565);
    EXPECT_EQ(s->GetPitch(), 12); // 10 bytes rounded up to a 4-byte row
    SurfaceDesc d;
    const WinRect r{2, 1, 4, 3};
    // The lock returns a pointer to pixel (2, 1), which is byte 1 * 12 + 2 * 2 = 16 of the
    // surface.
    ASSERT_EQ(s->Lock(&r, d, DDLOCK_WAIT), DD_OK);
    const uint16_t v = 0xBEEF;
    std::memcpy(d.pixels, &v, 2);
    s->Unlock();
    // Read packs rows without padding, so pixel (2, 1) is at index 1 * 5 + 2.
    EXPECT_EQ(Read(*s)[1 * 5 + 2], 0xBEEFu);
}

TEST(SurfaceTest, OverlappingBltWithinOneSurfaceReadsTheOldPixels)
{
    SurfacePtr s = Make(4, 1, kFormatXRGB8888);
    Write(*s, {1, 2, 3, 4});
    // The ranges overlap by two pixels. A naive left-to-right copy in place would spread 1 across
    // the row as 1 1 1 1. The expected 1 1 2 3 shows the source pixels are read before they are
    // overwritten.
    const WinRect from{0, 0, 3, 1}, to{1, 0, 4, 1};
    ASSERT_EQ(s->Blt(&to, s.get(), &from, 0, nullptr), DD_OK);
    EXPECT_EQ(Read(*s), (std::vector<uint32_t>{1, 1, 2, 3}));
}

// Each test gets a fresh headless backend and a 320 x 200 window, so presentation counts start at
// zero.
class DisplayObjectTest : public ::testing::Test {
protected:
    HeadlessBackend backend;
    WindowHandle window = kNoWindow;

    void SetUp() override
    {
        WindowParams p;
        p.clientWidth = 320;
        p.clientHeight = 200;
        p.proc = NoProc;
        window = backend.CreateWindow(p);
    }

    // Gives only the caps, so the primary takes its size from the window or display mode.
    static SurfaceDesc Primary()
    {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS;
        desc.caps = DDSCAPS_PRIMARYSURFACE;
        return desc;
    }
    static SurfaceDesc Offscreen(int width, int height)
    {
        SurfaceDesc desc;
        // The flags mark which fields of the description are filled in; width and height are read
        // only because their flags are set.
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.caps = DDSCAPS_OFFSCREENPLAIN;
        desc.width = width;
        desc.height = height;
        return desc;
    }
};

TEST_F(DisplayObjectTest, FormatsFollowTheDesktopDepthUnlessA16BitDisplayIsEmulated)
{
    struct Case {
        int desktopBits;
        EmulatedDepth emulated;
        PixelFormat windowed;
        PixelFormat fullScreen32;
    };
    // The 24-bit layout expected on a 24-bit desktop, which has no named constant.
    const PixelFormat k24{24, 0xFF0000, 0xFF00, 0xFF, 0};
    // Windowed, the format follows the desktop depth. A full-screen 32-bit mode gives XRGB8888,
    // unless a 16-bit layout is emulated; then that layout is used in both cases, even when 32
    // bits are asked for.
    const Case cases[] = {
        {32, EmulatedDepth::None, kFormatXRGB8888, kFormatXRGB8888},
        {16, EmulatedDepth::None, kFormatRGB565, kFormatXRGB8888},
        {24, EmulatedDepth::None, k24, kFormatXRGB8888},
        {32, EmulatedDepth::Rgb565, kFormatRGB565, kFormatRGB565},
        {24, EmulatedDepth::Rgb555, kFormatRGB555, kFormatRGB555},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktopBits);
        // The desktop mode is set before the driver is built in each case, so the driver sees that
        // case's depth.
        backend.SetDesktopMode({1920, 1080, c.desktopBits, 60});
        DisplayDriver driver(backend, {c.emulated});
        std::unique_ptr<DisplaySurfaces> dd;
        ASSERT_EQ(driver.DirectDrawCreate(dd), DD_OK);
        EXPECT_EQ(dd->GetDisplayFormat(), c.windowed);
        ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        // A 24-bit full-screen mode is refused in every case, even on a 24-bit desktop.
        EXPECT_EQ(dd->SetDisplayMode(640, 480, 24), DDERR_INVALIDMODE);
        ASSERT_EQ(dd->SetDisplayMode(640, 480, 32), DD_OK);
        EXPECT_EQ(dd->GetDisplayFormat(), c.fullScreen32);
    }
    // Only "565" and "555" choose emulation; any other text, "16" included, gives None.
    EXPECT_EQ(ParseEmulatedDepth("565"), EmulatedDepth::Rgb565);
    EXPECT_EQ(ParseEmulatedDepth("555"), EmulatedDepth::Rgb555);
    EXPECT_EQ(ParseEmulatedDepth("16"), EmulatedDepth::None);
}

TEST_F(DisplayObjectTest, WindowedPrimaryIsTheClientAreaAndPresentsWhatIsWritten)
{
    DisplayDriver driver(backend);
    std::unique_ptr<DisplaySurfaces> dd;
    ASSERT_EQ(driver.DirectDrawCreate(dd), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
    SurfaceDesc desc = Primary();
    SurfacePtr primary, second, offscreen;
    ASSERT_EQ(dd->CreateSurface(desc, primary), DD_OK);
    // A windowed primary covers the client area from SetUp.
    EXPECT_EQ(primary->Bounds(), (WinRect{0, 0, 320, 200}));
    // Only one primary may exist at a time.
    EXPECT_EQ(dd->CreateSurface(desc, second), DDERR_PRIMARYSURFACEALREADYEXISTS);
    desc.caps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    // The first primary is released here, so the next refusal comes from asking for a flipping
    // chain at the normal cooperative level, not from a primary already existing.
    primary.reset();
    EXPECT_EQ(dd->CreateSurface(desc, second), DDERR_NOEXCLUSIVEMODE);

    ASSERT_EQ(dd->CreateSurface(Primary(), primary), DD_OK);
    std::shared_ptr<Clipper> clipper;
    ASSERT_EQ(dd->CreateClipper(clipper), DD_OK);
    // The clipper follows the window, so blits onto the primary are clipped to its client area.
    ASSERT_EQ(clipper->SetHWnd(0, window), DD_OK);
    primary->SetClipper(clipper);

    ASSERT_EQ(dd->CreateSurface(Offscreen(40, 30), offscreen), DD_OK);
    Write(*offscreen, std::vector<uint32_t>(40 * 30, 0x00336699));
    // A destination that runs past the window is clipped to it.
    const WinRect dest{300, 190, 340, 220};
    ASSERT_EQ(primary->Blt(&dest, offscreen.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);

    // A blit onto the primary presents at once. The last area is the destination clipped to the
    // window: 340 becomes 320 and 220 becomes 200.
    const HeadlessPresenter::Frame frame = backend.GetHeadlessPresenter().GetFrame(window);
    ASSERT_EQ(frame.width, 320);
    EXPECT_EQ(frame.presentCount, 1);
    EXPECT_EQ(frame.lastArea, (WinRect{300, 190, 320, 200}));
    EXPECT_EQ(frame.At(319, 199), 0x336699u);
    // The pixel just left of the clipped area was never written and stays at the frame's starting
    // zero.
    EXPECT_EQ(frame.At(299, 199), 0u);
}

TEST_F(DisplayObjectTest, APrimaryPresentsAnotherSurfaceOfItsShapeWithoutTakingItsPixels)
{
    DisplayDriver driver(backend);
    std::unique_ptr<DisplaySurfaces> dd;
    ASSERT_EQ(driver.DirectDrawCreate(dd), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
    SurfacePtr primary, frame, small;
    ASSERT_EQ(dd->CreateSurface(Primary(), primary), DD_OK);
    ASSERT_EQ(dd->CreateSurface(Offscreen(320, 200), frame), DD_OK);
    ASSERT_EQ(dd->CreateSurface(Offscreen(40, 200), small), DD_OK);
    Write(*frame, std::vector<uint32_t>(320 * 200, 0x00336699));

    // Two parts in one present; what lies between them is not shown.
    const WinRect areas[] = {{10, 20, 30, 40}, {50, 60, 70, 80}};
    // The parts are given as a span of rectangles. Their right and bottom are exclusive, so (30,
    // 20) lies just outside the first part.
    ASSERT_EQ(primary->PresentFrom(*frame, areas), DD_OK);
    const HeadlessPresenter::Frame shown = backend.GetHeadlessPresenter().GetFrame(window);
    EXPECT_EQ(shown.presentCount, 1);
    // lastArea is the box around both parts, {10, 20} to {70, 80}, though only the parts
    // themselves are shown.
    EXPECT_EQ(shown.lastArea, (WinRect{10, 20, 70, 80}));
    EXPECT_EQ(shown.At(10, 20), 0x336699u);
    EXPECT_EQ(shown.At(69, 79), 0x336699u);
    EXPECT_EQ(shown.At(30, 20), 0u);
    EXPECT_EQ(shown.At(40, 50), 0u);
    EXPECT_EQ(Read(*primary)[20 * 320 + 10], 0u) << "the primary keeps its own pixels";

    // Only a primary, only a surface of its shape, only inside it.
    const WinRect outside[] = {{0, 0, 40, 200}, {300, 0, 330, 10}};
    // Three refusals. frame is not a primary. small is 40 x 200, not the primary's shape, so it is
    // refused even for an area inside it. outside[1] runs to x 330, past the 320-wide primary.
    EXPECT_EQ(frame->PresentFrom(*primary, areas), DDERR_INVALIDPARAMS);
    EXPECT_EQ(primary->PresentFrom(*small, {&outside[0], 1}), DDERR_INVALIDPARAMS);
    EXPECT_EQ(primary->PresentFrom(*frame, outside), DDERR_INVALIDRECT);
    // None of the refused calls presented anything.
    EXPECT_EQ(backend.GetHeadlessPresenter().GetFrame(window).presentCount, 1);

    // Copied in part by part, the primary holds the parts and shows them at once.
    ASSERT_EQ(primary->CopyAreas(*frame, areas), DD_OK);
    const HeadlessPresenter::Frame copied = backend.GetHeadlessPresenter().GetFrame(window);
    EXPECT_EQ(copied.presentCount, 2);
    EXPECT_EQ(copied.lastArea, (WinRect{10, 20, 70, 80}));
    const std::vector<uint32_t> pixels = Read(*primary);
    EXPECT_EQ(pixels[20 * 320 + 10], 0x00336699u);
    EXPECT_EQ(pixels[79 * 320 + 69], 0x00336699u);
    // Pixels between the two parts were not copied and keep their zero.
    EXPECT_EQ(pixels[50 * 320 + 40], 0u);
    EXPECT_EQ(pixels[40 * 320 + 30], 0u);
    EXPECT_EQ(primary->CopyAreas(*small, {&outside[0], 1}), DDERR_INVALIDPARAMS);
    EXPECT_EQ(primary->CopyAreas(*frame, outside), DDERR_INVALIDRECT);
}

TEST_F(DisplayObjectTest, FullScreenPrimaryFlipsWithItsBackBuffer)
{
    // The emulated 5-6-5 layout makes the 16-bit mode below a 5-6-5 mode.
    DisplayDriver driver(backend, {EmulatedDepth::Rgb565});
    std::unique_ptr<DisplaySurfaces> dd;
    ASSERT_EQ(driver.DirectDrawCreate(dd), DD_OK);
    // Changing the display mode needs exclusive full-screen cooperation first.
    EXPECT_EQ(dd->SetDisplayMode(64, 48, 16), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(64, 48, 16), DD_OK);
    SurfaceDesc desc;
    // DDSD_BACKBUFFERCOUNT makes backBufferCount be read, so one back buffer is attached to the
    // primary.
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.backBufferCount = 1;
    desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    SurfacePtr primary, back;
    ASSERT_EQ(dd->CreateSurface(desc, primary), DD_OK);
    ASSERT_EQ(primary->GetAttachedSurface(DDSCAPS_BACKBUFFER, back), DD_OK);
    EXPECT_EQ(back->Bounds(), (WinRect{0, 0, 64, 48}));
    Write(*back, std::vector<uint32_t>(64 * 48, 0xF800)); // red in 5-6-5
    // The flip swaps the buffers: the primary now holds red, and the back buffer holds the old
    // front, which was zero.
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(Read(*primary)[0], 0xF800u);
    EXPECT_EQ(Read(*back)[0], 0u);
    const HeadlessPresenter::Frame frame = backend.GetHeadlessPresenter().GetFrame(window);
    EXPECT_EQ(frame.width, 64);
    // The presenter shows 24-bit colour. The 5-bit red field, all ones, is shifted to the top of
    // its byte, giving 0xF8 rather than 0xFF.
    EXPECT_EQ(frame.At(10, 10), 0xF80000u);
    // Only the primary, the front of the chain, can flip.
    EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);

    // A flip told where the new front differs shows only there.
    Write(*back, std::vector<uint32_t>(64 * 48, 0x07E0)); // green
    const WinRect changed[] = {{0, 0, 8, 8}, {40, 40, 48, 44}};
    // The primary's memory is wholly the new buffer, as (10, 10) shows. The presenter updates only
    // the listed areas, so (10, 10) still shows red there. lastArea is the box around both areas.
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT, changed), DD_OK);
    EXPECT_EQ(Read(*primary)[10 * 64 + 10], 0x07E0u);
    const HeadlessPresenter::Frame part = backend.GetHeadlessPresenter().GetFrame(window);
    // Green 0x07E0 is 6 bits of ones, shown as 0xFC in the middle byte.
    EXPECT_EQ(part.At(1, 1), 0x00FC00u);
    EXPECT_EQ(part.At(47, 43), 0x00FC00u);
    EXPECT_EQ(part.At(10, 10), 0xF80000u);
    EXPECT_EQ(part.lastArea, (WinRect{0, 0, 48, 44}));
}

TEST_F(DisplayObjectTest, InjectedFailuresHitTheChosenCallOnce)
{
    DisplayDriver driver(backend);
    // The next Create fails with the chosen error, and later calls succeed again.
    driver.FailOperation(DisplayOp::Create, DDERR_NODIRECTDRAWHW);
    std::unique_ptr<DisplaySurfaces> dd;
    EXPECT_EQ(driver.DirectDrawCreate(dd), DDERR_NODIRECTDRAWHW);
    // A failed create leaves the output pointer empty.
    EXPECT_EQ(dd, nullptr);
    ASSERT_EQ(driver.DirectDrawCreate(dd), DD_OK);

    // With a count of 1, one call succeeds first, the next fails, and later calls succeed again.
    driver.FailOperation(DisplayOp::CreateSurface, DDERR_OUTOFMEMORY, 1);
    SurfaceDesc off;
    off.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    off.width = off.height = 8;
    SurfacePtr s;
    EXPECT_EQ(dd->CreateSurface(off, s), DD_OK);
    EXPECT_EQ(dd->CreateSurface(off, s), DDERR_OUTOFMEMORY);
    // The failure clears s, even though it held the surface from the call before.
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(dd->CreateSurface(off, s), DD_OK);

    off.width = 0;
    // A zero width is a bad parameter.
    EXPECT_EQ(dd->CreateSurface(off, s), DDERR_INVALIDPARAMS);
    off.width = 100000;
    // A too-large width is reported as out of memory, not as a bad parameter.
    EXPECT_EQ(dd->CreateSurface(off, s), DDERR_OUTOFMEMORY);
}

TEST_F(DisplayObjectTest, SurfacesOutliveTheirDriverWithoutPresenting)
{
    SurfacePtr primary;
    {
        DisplayDriver driver(backend);
        std::unique_ptr<DisplaySurfaces> dd;
        ASSERT_EQ(driver.DirectDrawCreate(dd), DD_OK);
        // The result is not checked; only the primary's survival matters here.
        dd->SetCooperativeLevel(window, DDSCL_NORMAL);
        ASSERT_EQ(dd->CreateSurface(Primary(), primary), DD_OK);
    }
    // The primary stays usable through its shared pointer after the driver and display object are
    // gone.
    SurfacePtr other = Make(320, 200, primary->GetPixelFormat());
    EXPECT_EQ(primary->Blt(nullptr, other.get(), nullptr, 0, nullptr), DD_OK);
    // The blit succeeds, but nothing reaches the window.
    EXPECT_EQ(backend.GetHeadlessPresenter().GetFrame(window).presentCount, 0);
}

// An adapter that draws in software offers no 3-D device, as one without
// 3-D hardware, unless the options choose 3-D in software; which renderers
// are software rasterisers goes by the name they give.
TEST_F(DisplayObjectTest, AnAdapterThatDrawsInSoftwareOffersNo3DDeviceUnlessChosen)
{
    HeadlessPresenter& presenter = backend.GetHeadlessPresenter();
    // 3-D is switched on in the presenter, so any refusal below comes from the adapter being
    // software or from the options.
    presenter.Enable3D(true);
    for (bool software : {false, true}) {
        for (bool chosen : {false, true}) {
            SCOPED_TRACE(testing::Message() << software << chosen);
            AdapterIdentifier adapter;
            adapter.description = "recording";
            adapter.software = software;
            presenter.SetAdapterIdentifier(adapter);
            // Only software3D is set; the other options keep their defaults.
            DisplayDriver driver(backend, {.software3D = chosen});
            EXPECT_EQ(driver.Offers3D(adapter), !software || chosen);
            std::unique_ptr<RenderDevice> device;
            // A 3-D device is offered only when the adapter is hardware, or when software 3-D is
            // chosen; otherwise the error is DDERR_NO3D and device stays empty.
            EXPECT_EQ(driver.CreateRenderDevice(window, 64, 64, device), !software || chosen ? D3D_OK : DDERR_NO3D);
            EXPECT_EQ(device != nullptr, !software || chosen);
        }
    }

    struct Name {
        const char* renderer;
        bool software;
    };
    // The decision goes only by the renderer string. An empty name counts as hardware.
    const Name names[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"SwiftShader Device (Subzero)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 Series (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const Name& n : names)
        EXPECT_EQ(IsSoftwareRasteriser(n.renderer), n.software) << n.renderer;
}

} // namespace
} // namespace Jorl::Platform
