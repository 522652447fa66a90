// The display device in 3-D mode: the screen image's drawing goes through
// the 3-D device, each finished frame is copied into the draw surface and
// presented from there; a device that cannot start or loses its target is
// reported so the application can fall back or restart.
#include "DisplayTestHost.h"

#include "engine/display/D3DInterface.h"
#include "engine/image/DrawRecorder.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/platform/sdl/SdlTestPixels.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Matrix3x3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <vector>

using namespace Jorl;
using namespace Jorl::Platform;
using Kind = RecordingRenderDevice::CallKind;

namespace {


class D3DDisplayTest : public ::testing::Test {
protected:
    HeadlessBackend backend;
    std::unique_ptr<DisplayTest::TestHost> host;
    WindowHandle window = kNoWindow;

    void SetUp() override
    {
        SetDebugSink([](const std::string&) {});
        backend.GetHeadlessPresenter().Enable3D(true);
        host = std::make_unique<DisplayTest::TestHost>(backend);
        window = host->MakeWindow(true);
        Display().m3DOn = true;
    }
    void TearDown() override
    {
        host.reset();
        D3DInterface::SetLastErrorText("");
        D3DInterface::SetRenderTargetFailed(false);
        SetDebugSink({});
    }
    DDInterface& Display() { return host->Display(); }
    RecordingRenderDevice& Device() { return *backend.GetHeadlessPresenter().GetLastRenderDevice(); }
};

TEST_F(D3DDisplayTest, ScreenImageDrawsThroughTheDeviceAndPresentsItsFrame)
{
    ASSERT_EQ(Display().Init(window, true), DDInterface::RESULT_OK) << Display().mErrorText;
    ASSERT_TRUE(Display().m3DDevice->IsInitialised());
    DDImage* screen = Display().GetScreenImage();
    ASSERT_TRUE(screen->Is3DDrawTarget());
    EXPECT_FALSE(screen->LockSurface()) << "the frame belongs to the device";

    Device().ClearCalls();
    screen->FillRect(Rect(10, 20, 5, 3), Color(255, 0, 0), 0);
    DDImage sprite(&Display());
    const uint32_t pixels[4] = {0xFF00FF00u, 0x8000FF00u, 0x00000000u, 0xFF00FF00u};
    sprite.AssignPixels(pixels, 2, 2, true);
    screen->BlitImage(&sprite, 100, 100, Rect(0, 0, 2, 2), WhiteColor, 0);
    EXPECT_EQ(Device().CallsOf(Kind::DrawPrimitive).size(), 2u);
    EXPECT_EQ(Device().CallsOf(Kind::BeginScene).size(), 1u);

    // What the device holds is what the window shows after the present,
    // straight from the device: nothing is read back.
    Device().TargetPixels()[5 * 1024 + 7] = 0xFF123456u;
    ASSERT_TRUE(Display().Redraw(nullptr)) << Display().mErrorText;
    EXPECT_EQ(Device().CallsOf(Kind::EndScene).size(), 1u);
    EXPECT_EQ(backend.GetHeadlessPresenter().GetFrame(window).At(7, 5), 0x123456u);
    EXPECT_EQ(backend.GetHeadlessPresenter().GetFrame(window).At(8, 5), 0u);
    EXPECT_TRUE(Device().CallsOf(Kind::ReadPixels).empty());
    EXPECT_EQ(DisplayTest::SurfaceAt(*Display().mDrawSurface, 7, 5), 0u);

    // Whoever reads the screen gets the frame into the draw surface, once.
    Display().ReadBackFrame();
    Display().ReadBackFrame();
    EXPECT_EQ(Device().CallsOf(Kind::ReadPixels).size(), 1u);
    EXPECT_EQ(DisplayTest::SurfaceAt(*Display().mDrawSurface, 7, 5), 0x123456u);
}

TEST_F(D3DDisplayTest, AKeyedSourceGoesThroughTheDeviceWhileItRuns)
{
    ASSERT_EQ(Display().Init(window, true), DDInterface::RESULT_OK) << Display().mErrorText;
    DDImage source(&Display());
    const uint32_t pixels[2] = {0x00000000u, 0xFFFF0000u};
    source.AssignPixels(pixels, 2, 1, true);
    ASSERT_NE(source.GetSurface(), nullptr);
    Device().ClearCalls();
    Display().GetScreenImage()->BlitImage(&source, 10, 10, Rect(0, 0, 2, 1), WhiteColor, 0);
    EXPECT_EQ(Device().CallsOf(Kind::DrawPrimitive).size(), 1u);
}

TEST_F(D3DDisplayTest, DeviceThatCannotStartIsReported)
{
    struct Case {
        const char* name;
        bool platform3D;
        Result failure;
        const char* text;
    } cases[] = {
        {"no 3-D in the window system", false, DD_OK, "3D init error: QueryInterface IID_IDirect3D7: DDERR_NO3D"},
        {"device refused", true, D3DERR_INITFAILED,
         "3D init error: CreateDevice IID_IDirect3DHALDevice: D3DERR_INITFAILED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.GetHeadlessPresenter().Enable3D(c.platform3D);
        if (Failed(c.failure))
            host->Driver().FailOperation(DisplayOp::CreateRenderDevice, c.failure);
        EXPECT_EQ(Display().Init(window, true), DDInterface::RESULT_UNKNOWN);
        EXPECT_EQ(Display().mErrorText, c.text);
        EXPECT_FALSE(Display().Redraw(nullptr));
        // Software drawing starts on the same window.
        Display().m3DOn = false;
        EXPECT_EQ(Display().Init(window, true), DDInterface::RESULT_OK);
        Display().m3DOn = true;
    }
}

TEST_F(D3DDisplayTest, LostRenderTargetFailsThePresentUntilTheDisplayRestarts)
{
    ASSERT_EQ(Display().Init(window, true), DDInterface::RESULT_OK) << Display().mErrorText;
    Device().FailNext(Kind::SetRenderTarget, DDERR_SURFACELOST);
    Display().GetScreenImage()->FillRect(Rect(0, 0, 4, 4), WhiteColor, 0);
    EXPECT_TRUE(D3DInterface::GetRenderTargetFailed());
    EXPECT_FALSE(Display().Redraw(nullptr)) << "not a frozen frame reported as shown";
    EXPECT_TRUE(Display().m3DOn) << "the restart tries 3-D again";

    // The application's recovery: clear the flag, restart the display.
    D3DInterface::SetRenderTargetFailed(false);
    ASSERT_EQ(Display().Init(window, true), DDInterface::RESULT_OK);
    Display().GetScreenImage()->FillRect(Rect(0, 0, 4, 4), WhiteColor, 0);
    EXPECT_TRUE(Display().Redraw(nullptr));
}

TEST_F(D3DDisplayTest, ImagesLoseTheirTexturesWithTheDisplay)
{
    ASSERT_EQ(Display().Init(window, true), DDInterface::RESULT_OK) << Display().mErrorText;
    DDImage sprite(&Display());
    const uint32_t pixels[1] = {0x80FFFFFFu};
    sprite.AssignPixels(pixels, 1, 1, true);
    Display().GetScreenImage()->BlitImage(&sprite, 0, 0, Rect(0, 0, 1, 1), WhiteColor, 0);
    ASSERT_NE(sprite.mTextureGrid, nullptr);
    ASSERT_EQ(Display().Init(window, true), DDInterface::RESULT_OK);
    EXPECT_EQ(sprite.mTextureGrid, nullptr);
}

// A frame drawn only where it changed is clipped by the device to each
// changed part, and the window's viewport comes back after it; a device
// that cannot clip exactly gets the frame whole.
TEST_F(D3DDisplayTest, AFrameDrawnInPartsIsClippedByADeviceThatClipsExactly)
{
    ASSERT_EQ(Display().Init(window, true), DDInterface::RESULT_OK) << Display().mErrorText;
    DDImage* screen = Display().GetScreenImage();
    DDImage sprite(&Display());
    const std::vector<uint32_t> pixels(4 * 4, 0xFFFF0000u);
    sprite.AssignPixels(pixels.data(), 4, 4, true);
    DrawRecorder recorder;
    auto frame = [&](int x) {
        recorder.BeginFrame(screen);
        recorder.FillRect(Rect(0, 0, 1024, 768), Color(1, 2, 3), DRAWMODE_NORMAL);
        recorder.BlitImage(&sprite, x, 100, Rect(0, 0, 4, 4), WhiteColor, DRAWMODE_NORMAL);
        recorder.EndFrame();
    };
    auto viewport = [](const RecordingRenderDevice::Call& call) {
        const Viewport& v = call.viewport;
        return Rect(v.x, v.y, v.width, v.height);
    };
    for (bool exact : {true, false}) {
        SCOPED_TRACE(exact);
        Device().SetClipsExactly(exact);
        EXPECT_EQ(screen->DrawsInParts(), exact);
        frame(100);
        frame(100);
        Device().ClearCalls();
        frame(102);
        EXPECT_EQ(recorder.LastFrameDrawnInPart(), exact);
        const auto viewports = Device().CallsOf(Kind::SetViewport);
        EXPECT_EQ(Device().CallsOf(Kind::DrawPrimitive).size(), 2u) << "the fill and the sprite";
        if (!exact) {
            EXPECT_TRUE(viewports.empty()) << Device().Transcript();
            continue;
        }
        ASSERT_EQ(viewports.size(), 2u) << Device().Transcript();
        EXPECT_EQ(viewport(viewports[0]), Rect(100, 100, 6, 4));
        EXPECT_EQ(viewport(viewports[1]), Rect(0, 0, 1024, 768));
    }
}

// A blit at a fractional position onto the 3-D target: wholly inside the
// clip rectangle it is drawn whole and smoothed; partly clipped, only the
// part inside is drawn; wholly outside, nothing.
TEST_F(D3DDisplayTest, AFractionalBlitIsSmoothedClippedOrLeftOut)
{
    ASSERT_EQ(Display().Init(window, true), DDInterface::RESULT_OK) << Display().mErrorText;
    DDImage* screen = Display().GetScreenImage();
    DDImage sprite(&Display());
    const std::vector<uint32_t> pixels(4 * 4, 0xFFFF0000u);
    sprite.AssignPixels(pixels.data(), 4, 4, true);
    struct Case {
        const char* what;
        Rect clip;
        int draws;
        float right, bottom; // the drawn extent's far edges
    } const cases[] = {
        // The device's vertices lie half a pixel up and left of the picture.
        {"wholly inside", Rect(0, 0, 100, 100), 1, 14.0f, 14.0f},
        {"partly clipped", Rect(0, 0, 12, 13), 1, 12.0f, 13.0f},
        {"wholly outside", Rect(20, 20, 10, 10), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device().ClearCalls();
        screen->BlitImageAtFloat(&sprite, 10.5f, 10.5f, Rect(0, 0, 4, 4), c.clip, WhiteColor, 0);
        const auto draws = Device().CallsOf(Kind::DrawPrimitive);
        ASSERT_EQ(int(draws.size()), c.draws) << Device().Transcript();
        if (draws.empty())
            continue;
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (const ScreenVertex& v : draws[0].vertices) {
            left = std::min(left, v.x);
            top = std::min(top, v.y);
            right = std::max(right, v.x);
            bottom = std::max(bottom, v.y);
        }
        EXPECT_FLOAT_EQ(left, 10.0f);
        EXPECT_FLOAT_EQ(top, 10.0f);
        EXPECT_FLOAT_EQ(right, c.right);
        EXPECT_FLOAT_EQ(bottom, c.bottom);
        if (&c == &cases[0]) {
            // The device keeps its filter: only the first draw sets it.
            const auto filters = Device().CallsOf(Kind::SetFilter);
            ASSERT_EQ(filters.size(), 1u);
            EXPECT_EQ(filters[0].filter, TextureFilter::Linear) << "smoothed";
        }
    }
}

// Under SDL's dummy video driver the window's renderer is SDL's software
// renderer, chosen for 3-D: what the 3-D device draws can be read back.
class D3DDisplaySdlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SetDebugSink([](const std::string&) {});
        std::string error;
        mBackend = SdlBackend::Create(error);
        ASSERT_TRUE(mBackend) << error;
    }
    void TearDown() override { SetDebugSink({}); }

    // A display in 3-D mode (640 x 480 unless asked), started on a window of
    // its own.
    struct Started {
        std::unique_ptr<DisplayTest::TestHost> host;
        WindowHandle window = kNoWindow;
    };
    Started Start(EmulatedDepth depth, int width = 640, int height = 480)
    {
        Started started;
        // The dummy driver has no 3-D hardware: 3-D in software is chosen.
        started.host = std::make_unique<DisplayTest::TestHost>(
            *mBackend, DisplayOptions{.emulatedDepth = depth, .software3D = true});
        started.host->mWidth = width;
        started.host->mHeight = height;
        started.window = started.host->MakeWindow(true);
        started.host->Display().m3DOn = true;
        EXPECT_EQ(started.host->Display().Init(started.window, true), DDInterface::RESULT_OK)
            << started.host->Display().mErrorText;
        return started;
    }
    void Stop(Started& started)
    {
        started.host->Display().Cleanup();
        mBackend->DestroyWindow(started.window);
    }

    std::unique_ptr<SdlBackend> mBackend;
};

// The frame drawn through the 3-D device shows in the window.
TEST_F(D3DDisplaySdlTest, TheScreenImageDrawnIn3DShowsInTheWindow)
{
    for (EmulatedDepth depth : {EmulatedDepth::None, EmulatedDepth::Rgb565}) {
        SCOPED_TRACE(int(depth));
        Started started = Start(depth);
        DDInterface& display = started.host->Display();
        DDImage* screen = display.GetScreenImage();
        screen->FillRect(Rect(200, 100, 100, 100), Color(0, 0xC0, 0xC0), 0);
        DDImage sprite(&display);
        std::vector<uint32_t> pixels(40 * 40, 0x80FF0000u);
        sprite.AssignPixels(pixels.data(), 40, 40, true);
        screen->BlitImage(&sprite, 400, 300, Rect(0, 0, 40, 40), WhiteColor, 0);
        ASSERT_TRUE(display.Redraw(nullptr)) << display.mErrorText;
        EXPECT_TRUE(D3DInterface::GetLastErrorText().empty()) << D3DInterface::GetLastErrorText();

        std::vector<uint32_t> shown;
        int w = 0, h = 0;
        ASSERT_TRUE(SdlTestPixels::ReadWindow(*mBackend, started.window, shown, w, h));
        const auto at = [&](int x, int y) { return shown[size_t(y * h / 480) * size_t(w) + size_t(x * w / 640)]; };
        EXPECT_EQ(at(250, 150) & 0xF8F8F8, 0x00C0C0u);
        EXPECT_EQ(at(150, 150), 0u);
        EXPECT_NEAR(int((at(420, 320) >> 16) & 255), 0x80, 8) << "half red over black";
        EXPECT_EQ(at(420, 320) & 0xFFFF, 0u);
        Stop(started);
    }
}

// Coverage spans on the 3-D target are filled into a picture of their box
// and blitted through the device: each pixel shows the colour weighted by
// its coverage, pixels of coverage 0 and those off the spans stay.
TEST_F(D3DDisplaySdlTest, CoverageSpansShowTheirWeightsOnThe3DTarget)
{
    Started started = Start(EmulatedDepth::None);
    DDInterface& display = started.host->Display();
    DDImage* screen = display.GetScreenImage();
    ASSERT_TRUE(screen->Is3DDrawTarget());
    screen->FillRect(Rect(0, 0, 640, 480), Color(0, 0, 0), 0);
    // Rows 10 and 11 from x 4; the first pixel of row 10 lies off the spans.
    const uint8_t coverage[8] = {255, 255, 0, 127, 255, 127, 0, 0};
    Span spans[] = {{10, 5, 3}, {11, 4, 2}};
    screen->FillSpansWithCoverage(spans, 2, Color(255, 255, 255), 0, coverage, 4, 10, 4);
    ASSERT_TRUE(display.Redraw(nullptr)) << display.mErrorText;
    display.ReadBackFrame();
    const std::vector<uint32_t> shown = DisplayTest::ReadSurface(*display.mDrawSurface);
    ASSERT_EQ(shown.size(), size_t(640 * 480));
    const auto grey = [&](int x, int y) {
        const uint32_t p = shown[size_t(y * 640 + x)];
        EXPECT_EQ((p >> 16) & 255, p & 255) << x << "," << y;
        return int(p & 255);
    };
    EXPECT_NEAR(grey(5, 10), 254, 3) << "full coverage";
    EXPECT_EQ(grey(6, 10), 0) << "coverage 0";
    EXPECT_NEAR(grey(7, 10), 126, 4) << "half coverage";
    EXPECT_NEAR(grey(4, 11), 254, 3);
    EXPECT_NEAR(grey(5, 11), 126, 4);
    EXPECT_EQ(grey(4, 10), 0) << "off the spans";
    EXPECT_EQ(grey(8, 10), 0);
    EXPECT_EQ(grey(6, 11), 0);
    Stop(started);
}

// A frame drawn through the recorder ends, on SDL's renderer, as the same
// frame drawn whole: drawn only where it changed when the device clips
// exactly, whole on SDL's software renderer, which does not.
TEST_F(D3DDisplaySdlTest, AFrameDrawnWhereItChangedEndsAsTheWholeFrame)
{
    Started started = Start(EmulatedDepth::None);
    DDInterface& display = started.host->Display();
    DDImage* screen = display.GetScreenImage();

    auto picture = [&](int w, int h, uint32_t seed) {
        auto image = std::make_unique<DDImage>(&display);
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y * w + x)] = uint32_t(128 + (x * 5 + y * 3 + seed) % 128) << 24 |
                                            uint32_t(x * 255 / w) << 16 | uint32_t(y * 255 / h) << 8 | seed;
        image->AssignPixels(pixels.data(), w, h, true);
        return image;
    };
    auto back = picture(640, 480, 30);
    auto sprite = picture(24, 20, 120);
    auto scene = [&](Image& into, int frame) {
        into.FillRect(Rect(0, 0, 640, 480), Color(5, 6, 7), DRAWMODE_NORMAL);
        into.BlitImage(back.get(), 0, 0, Rect(0, 0, 640, 480), WhiteColor, DRAWMODE_NORMAL);
        into.BlitImage(sprite.get(), 20 + std::min(frame, 5) * 7, 30, Rect(0, 0, 24, 20), WhiteColor,
                       DRAWMODE_NORMAL);
        into.BlitImage(sprite.get(), 200, 100, Rect(0, 0, 24, 20), Color(255, 255, 255, 50 + 40 * (frame % 4)),
                       DRAWMODE_ADDITIVE);
        into.BlitImageRotated(sprite.get(), 100.5f, 150.0f, Rect(0, 0, 24, 20), Rect(0, 0, 640, 480), WhiteColor,
                              DRAWMODE_NORMAL, 0.2 * (frame % 3), 12.0f, 10.0f);
    };
    auto shown = [&] {
        EXPECT_TRUE(display.Redraw(nullptr)) << display.mErrorText;
        display.ReadBackFrame();
        return DisplayTest::ReadSurface(*display.mDrawSurface);
    };
    DrawRecorder recorder;
    int inPart = 0;
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        recorder.BeginFrame(screen);
        scene(recorder, frame);
        recorder.EndFrame();
        inPart += recorder.LastFrameDrawnInPart();
        const std::vector<uint32_t> inParts = shown();
        recorder.Invalidate();
        recorder.BeginFrame(screen);
        scene(recorder, frame);
        recorder.EndFrame();
        EXPECT_FALSE(recorder.LastFrameDrawnInPart());
        ASSERT_EQ(inParts, shown());
    }
    if (screen->DrawsInParts())
        EXPECT_GE(inPart, 6);
    else
        EXPECT_EQ(inPart, 0);
    Stop(started);
}

} // namespace

// A full-screen picture is cut into a 1024 x 512 and a 1024 x 256 piece.
// Drawn whole, through the clipper (its quad's corners lie half a pixel
// outside the screen) or at a pixel offset, every pixel of the rows where
// the pieces meet and of the screen's last column shows its own texel.
TEST_F(D3DDisplaySdlTest, AFullScreenPictureKeepsTheRowsAndColumnsWhereItsPiecesMeet)
{
    constexpr int kW = 1024, kH = 768;
    Started started = Start(EmulatedDepth::None, kW, kH);
    DDInterface& display = started.host->Display();
    DDImage* screen = display.GetScreenImage();
    ASSERT_TRUE(screen->Is3DDrawTarget());

    // Opaque, never black, and each row and column its own.
    auto texel = [](int x, int y) {
        return 0xFF000000u | uint32_t(y & 255) << 16 | uint32_t((y >> 8) << 6 | (x >> 8) << 4 | 8) << 8 |
               uint32_t(x & 255);
    };
    std::vector<uint32_t> pixels(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            pixels[size_t(y) * kW + size_t(x)] = texel(x, y);
    DDImage picture(&display);
    picture.AssignPixels(pixels.data(), kW, kH, true);
    picture.mTextureFlags = MemoryImage::TEXTURE_A8R8G8B8; // every colour kept
    const Rect whole(0, 0, kW, kH);
    // The frame as shown after drawing onto black.
    auto drawnOnBlack = [&](const std::function<void()>& draw) {
        screen->FillRect(whole, Color(0, 0, 0), DRAWMODE_NORMAL);
        draw();
        EXPECT_TRUE(display.Redraw(nullptr)) << display.mErrorText;
        display.ReadBackFrame();
        std::vector<uint32_t> shown = DisplayTest::ReadSurface(*display.mDrawSurface);
        EXPECT_EQ(shown.size(), size_t(kW * kH));
        shown.resize(size_t(kW * kH));
        return shown;
    };

    struct Case {
        const char* name;
        int dx, dy; // where the picture's corner lands
        bool mirrored;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"plain", 0, 0, false, [&] { screen->BlitImage(&picture, 0, 0, whole, WhiteColor, DRAWMODE_NORMAL); }},
        {"clipped to the screen", 0, 0, false,
         [&] { screen->BlitImageRotated(&picture, 0, 0, whole, whole, WhiteColor, DRAWMODE_NORMAL, 0.0, 0, 0); }},
        {"clipped, one pixel up and left", -1, -1, false,
         [&] { screen->BlitImageAtFloat(&picture, -1.0f, -1.0f, whole, whole, WhiteColor, DRAWMODE_NORMAL); }},
        {"additive, stretched one to one", 0, 0, false,
         [&] { screen->BlitImageStretched(&picture, whole, whole, whole, WhiteColor, DRAWMODE_ADDITIVE, true); }},
        {"mirrored", 0, 0, true,
         [&] { screen->BlitImageMirrored(&picture, 0, 0, whole, WhiteColor, DRAWMODE_NORMAL); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> shown = drawnOnBlack(c.draw);
        int wrong = 0;
        auto check = [&](int x, int y) {
            const int sx = c.mirrored ? kW - 1 - x : x - c.dx, sy = y - c.dy;
            const uint32_t want = sx < kW && sy < kH ? texel(sx, sy) & 0xFFFFFF : 0;
            const uint32_t got = shown[size_t(y) * kW + size_t(x)] & 0xFFFFFF;
            if (got != want && ++wrong <= 8)
                ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " shows " << got << ", not " << want;
        };
        for (int y = 510; y <= 513; ++y)
            for (int x = 0; x < kW; ++x)
                check(x, y);
        for (int y = 0; y < kH; ++y) {
            check(0, y);
            check(kW - 1, y);
        }
        EXPECT_EQ(wrong, 0);
    }

    // Scaled so that the pieces meet between pixel centres, added onto
    // black: every pixel inside shows the picture near the texel under its
    // centre, none outside does. Each case gives the picture point under a
    // pixel's centre.
    struct Scaled {
        const char* name;
        std::function<void()> draw;
        std::function<std::pair<double, double>(int, int)> at;
        double scale;
    };
    const Scaled scaled[] = {
        {"stretched to 1000 x 700",
         [&] {
             screen->BlitImageStretched(&picture, Rect(0, 0, 1000, 700), whole, whole, WhiteColor, DRAWMODE_ADDITIVE,
                                        true);
         },
         [](int x, int y) { return std::pair((x + 0.5) * kW / 1000, (y + 0.5) * kH / 700); }, 0.9},
        {"stretched past the screen's corner",
         [&] {
             screen->BlitImageStretched(&picture, Rect(-7, -5, 1100, 820), whole, whole, WhiteColor,
                                        DRAWMODE_ADDITIVE, true);
         },
         [](int x, int y) { return std::pair((x + 7.5) * kW / 1100, (y + 5.5) * kH / 820); }, 1.07},
        {"centred, scaled by 0.7",
         [&] {
             Matrix3x3 matrix;
             matrix.Scale(0.7f, 0.7f);
             screen->BlitImageMatrix(&picture, 511.3f, 383.6f, matrix, whole, WhiteColor, DRAWMODE_ADDITIVE, whole,
                                     false);
         },
         [](int x, int y) { return std::pair((x - 511.3) / 0.7 + kW / 2, (y - 383.6) / 0.7 + kH / 2); }, 0.7},
    };
    for (const Scaled& c : scaled) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> shown = drawnOnBlack(c.draw);
        const double margin = 1.0 + 1.0 / c.scale;
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const auto [u, v] = c.at(x, y);
                const bool inside = u >= margin && u <= kW - margin && v >= margin && v <= kH - margin;
                const bool outside = u < -margin || u > kW + margin || v < -margin || v > kH + margin;
                if (!inside && !outside)
                    continue;
                const uint32_t got = shown[size_t(y) * kW + size_t(x)] & 0xFFFFFF;
                bool right = got == 0;
                if (inside) {
                    // The texel's row from red and green, its column from
                    // blue and green.
                    const int row = int(got >> 16) | int((got >> 14) & 3) << 8;
                    const int column = int(got & 255) | int((got >> 12) & 3) << 8;
                    right = std::abs(row - int(v)) <= 1 && std::abs(column - int(u)) <= 1;
                }
                if (!right && ++wrong <= 8)
                    ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " shows " << got;
            }
        EXPECT_EQ(wrong, 0);
    }
    Stop(started);
}
