// A still screen on the 3-D path, drawn afresh at every update as the
// game's screens are: it is drawn once, then neither drawn nor read back
// while it stays the same, and shown again only once a second; what changes
// is drawn, where it changed, and shown at once; a screenshot brings the
// frame back once and writes what the window shows.
#include "TestApp.h"

#include "engine/display/DDInterface.h"
#include "engine/image/Graphics.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/headless/RecordingRenderDevice.h"
#include "engine/platform/system/DirectXCodes.h"
#include "engine/util/Folders.h"
#include "engine/widget/WidgetManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Jorl {
namespace {

using Platform::DisplayOp;
using Platform::HeadlessPresenter;
using Platform::RecordingRenderDevice;
using Platform::ScopedClock;
using Platform::VirtualClock;
using Testing::ScopedHomes;
using Testing::TestApp;
using Kind = RecordingRenderDevice::CallKind;

// The whole canvas filled, a picture over it; dirty at every update.
class StillScreen : public Widget {
public:
    MemoryImage mPicture;
    int mX = 100;
    StillScreen()
    {
        const uint32_t pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
        mPicture.AssignPixels(pixels, 2, 2, true);
        Resize(0, 0, 1024, 768);
    }
    void Update() override
    {
        Widget::Update();
        MarkDirty();
    }
    void Draw(Graphics* g) override
    {
        g->SetColor(Color(20, 40, 60));
        g->FillRect(0, 0, mWidth, mHeight);
        g->DrawImage(&mPicture, mX, 200);
    }
};

// Ten milliseconds, one update and the draw after it: whether the frame
// was shown.
bool NextFrame(VirtualClock& clock, TestApp& app)
{
    clock.AdvanceMilliseconds(10);
    app.UpdateFrame();
    app.mUpdatePending = true;
    return app.DrawFrame();
}

HeadlessPresenter::Frame Shown(TestApp& app)
{
    return app.Headless().GetHeadlessPresenter().GetFrame(app.mMainWindow);
}

TEST(StillScreenTest, AStillFrameIsNeitherDrawnNorReadBackAndAScreenshotStillReadsIt)
{
    VirtualClock clock;
    ScopedClock scope(clock);
    ScopedHomes homes;
    TestApp app;
    app.Headless().GetHeadlessPresenter().Enable3D(true);
    app.Init();
    app.Set3DAcceleration(true, true);
    ASSERT_TRUE(app.Is3DAccelerated());
    ASSERT_TRUE(app.mDisplay->m3DOn);
    RecordingRenderDevice& device = *app.Headless().GetHeadlessPresenter().GetLastRenderDevice();
    ASSERT_EQ(device.TargetWidth(), 1024);
    app.mLoadingCompleted = true;

    StillScreen screen;
    app.mWidgetManager->AddWidget(&screen);
    device.ClearCalls();
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i)
            NextFrame(clock, app);
    };
    auto presents = [&] { return Shown(app).presentCount; };

    const int presentedBefore = presents();
    frames(1);
    const size_t drawn = device.CallsOf(Kind::DrawPrimitive).size();
    EXPECT_GE(drawn, 2u) << "the first frame is drawn: the fill and the picture";
    EXPECT_EQ(presents(), presentedBefore + 1);
    frames(101);
    EXPECT_TRUE(device.CallsOf(Kind::ReadPixels).empty()) << device.Transcript();
    EXPECT_EQ(device.CallsOf(Kind::DrawPrimitive).size(), drawn) << "a still frame is not drawn again";
    // Shown once a second while still: one more over the second that passed.
    EXPECT_EQ(presents(), presentedBefore + 2);

    // A change is drawn where it is, and shown with the next frame: where
    // the picture was (the fill) and where it is (the fill and the picture).
    screen.mX = 300;
    device.ClearCalls();
    frames(1);
    EXPECT_EQ(device.CallsOf(Kind::DrawPrimitive).size(), 3u);
    const std::vector<RecordingRenderDevice::Call> clips = device.CallsOf(Kind::SetViewport);
    ASSERT_EQ(clips.size(), 3u) << device.Transcript();
    EXPECT_EQ(clips[0].viewport.x, 300);
    EXPECT_EQ(clips[0].viewport.width, 2);
    EXPECT_EQ(clips[1].viewport.x, 100);
    EXPECT_EQ(clips[1].viewport.height, 2);
    EXPECT_EQ(clips[2].viewport.width, 1024) << "then the whole window again";
    EXPECT_EQ(presents(), presentedBefore + 3);
    EXPECT_TRUE(device.CallsOf(Kind::ReadPixels).empty());

    // What the device holds reaches the window as it stands, and a
    // screenshot reads it back once.
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            device.TargetPixels()[y * 1024 + x] = 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF);
    frames(1);
    app.Redraw(nullptr);
    EXPECT_EQ(app.Headless().GetHeadlessPresenter().GetFrame(app.mMainWindow).At(300, 200), 0x2C00C8u);
    app.TakeScreenshot();
    EXPECT_EQ(device.CallsOf(Kind::ReadPixels).size(), 1u);
    const std::string shot = GetAppDataFolder() + "_screenshots/image1.png";
    ASSERT_TRUE(std::filesystem::exists(shot));
    std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImageFile(shot, false);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->GetWidth(), 1024);
    ASSERT_EQ(picture->GetHeight(), 768);
    EXPECT_EQ(picture->GetBits()[200 * 1024 + 300], 0xFF2C00C8u);
    EXPECT_EQ(picture->GetBits()[767 * 1024 + 1023], 0xFFFF00FFu);
    app.mWidgetManager->RemoveWidget(&screen);
}

// Drawn in software into a window, a frame that changed in a part goes to
// the window only there, and the window shows what a whole frame shows.
TEST(StillScreenTest, InSoftwareAWindowGetsOnlyWhatChanged)
{
    VirtualClock clock;
    ScopedClock scope(clock);
    ScopedHomes homes;
    TestApp app;
    app.Init();
    ASSERT_FALSE(app.Is3DAccelerated());
    ASSERT_TRUE(app.mWindowIsWindowed);
    app.mLoadingCompleted = true;
    StillScreen screen;
    app.mWidgetManager->AddWidget(&screen);
    auto frame = [&] { return NextFrame(clock, app); };
    auto shown = [&] { return Shown(app); };
    EXPECT_TRUE(frame());
    EXPECT_EQ(shown().lastArea, (Platform::WinRect{0, 0, 1024, 768}));
    EXPECT_FALSE(frame());

    screen.mX = 500;
    EXPECT_TRUE(frame());
    // Where the picture was and where it is, in one rectangle.
    EXPECT_EQ(shown().lastArea, (Platform::WinRect{100, 200, 502, 202}));
    const HeadlessPresenter::Frame part = shown();
    EXPECT_EQ(part.At(500, 200), 0xFF0000u);
    EXPECT_EQ(part.At(100, 200), part.At(50, 50)) << "where it was: the fill again";

    // The same frame drawn whole shows the same.
    app.mWidgetManager->MarkAllDirty();
    EXPECT_TRUE(frame());
    EXPECT_EQ(shown().lastArea, (Platform::WinRect{0, 0, 1024, 768}));
    EXPECT_EQ(shown().pixels, part.pixels);
    app.mWidgetManager->RemoveWidget(&screen);
}

// A frame with nothing changed since the last one shown goes to the window
// without a copy: once a second the window is shown what it holds, in a
// window and on a flipping full screen. A failure of that showing is a
// lost display like any other, and the frame after it goes whole.
TEST(StillScreenTest, AStillFrameIsShownAgainWithoutACopy)
{
    for (const bool windowed : {true, false}) {
        VirtualClock clock;
        ScopedClock scope(clock);
        ScopedHomes homes;
        TestApp app;
        app.Init();
        if (!windowed)
            app.SwitchScreenMode(false, false, false);
        ASSERT_EQ(app.mWindowIsWindowed, windowed);
        ASSERT_FALSE(app.Is3DAccelerated());
        app.mActive = true;
        app.mInMainLoop = true;
        app.mLoadingCompleted = true;
        StillScreen screen;
        app.mWidgetManager->AddWidget(&screen);
        auto frame = [&] { return NextFrame(clock, app); };
        auto shown = [&] { return Shown(app); };
        // Until the next frame shown: the still frames skipped on the way.
        auto stillUntilShown = [&] {
            int still = 0;
            while (!frame() && still < 1000)
                ++still;
            return still;
        };

        app.mWidgetManager->MarkAllDirty();
        ASSERT_TRUE(frame());
        const HeadlessPresenter::Frame first = shown();
        EXPECT_EQ(stillUntilShown(), 99) << windowed;
        EXPECT_EQ(shown().presentCount, first.presentCount + 1) << windowed;
        EXPECT_EQ(shown().lastArea, Platform::WinRect{}) << windowed << ": nothing copied";
        EXPECT_EQ(shown().pixels, first.pixels) << windowed;

        // What changes goes where it changed, as before.
        screen.mX = 500;
        EXPECT_TRUE(frame());
        EXPECT_NE(shown().lastArea, Platform::WinRect{}) << windowed;
        const HeadlessPresenter::Frame moved = shown();
        EXPECT_NE(moved.pixels, first.pixels) << windowed;
        EXPECT_EQ(stillUntilShown(), 99) << windowed;
        EXPECT_EQ(shown().lastArea, Platform::WinRect{}) << windowed;
        EXPECT_EQ(shown().pixels, moved.pixels) << windowed;

        app.Driver().FailOperation(windowed ? DisplayOp::Blt : DisplayOp::Flip, Platform::DDERR_SURFACELOST);
        stillUntilShown();
        EXPECT_TRUE(gDisplayLost) << windowed;
        frame();
        EXPECT_FALSE(gDisplayLost) << windowed << ": the display came back";
        EXPECT_TRUE(frame());
        EXPECT_NE(shown().lastArea, Platform::WinRect{}) << windowed << ": the frame after goes whole";
        EXPECT_EQ(shown().pixels, moved.pixels) << windowed;
        app.mWidgetManager->RemoveWidget(&screen);
    }
}

} // namespace
} // namespace Jorl
