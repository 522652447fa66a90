// The game's cursors: which picture is current and which system cursor the
// application is asked for, with custom cursors on and off.
#include "UiTestSupport.h"

#include "engine/image/Graphics.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/widget/WidgetManager.h"
#include "game/ui/Cursors.h"
#include "tests/game/program/GameTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using GameTest::StartFolder;
using GameTest::TestGameApp;
using Jorl::Platform::CursorShape;
using Jorl::Platform::HeadlessBackend;

const char* const kNames[8] = {"pointer", "hand", "go_front", "go_back", "go_left", "go_right", "loupe", "gears"};

// Cursor type 13 + i is a 32 x 32 picture of blue 24 x (i + 1), except the
// loupe, which is 31 x 31.
void WriteCursors()
{
    for (int i = 0; i < 8; ++i) {
        const int size = i == 6 ? 31 : 32;
        ASSERT_TRUE(UiTest::WriteSolidPng(std::string("data/cursors/") + kNames[i] + ".png", size, size,
                                          0xFF000000u + 24u * uint32_t(i + 1)));
    }
}

// The type whose picture is current, 0 for none.
int CurrentType()
{
    auto* image = dynamic_cast<Jorl::MemoryImage*>(GetCurrentCursorImage());
    return image ? 12 + int(UiTest::PixelAt(image, 0, 0) & 0xFF) / 24 : 0;
}

class CursorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteCursors();
        mApp = std::make_unique<TestGameApp>(std::make_unique<HeadlessBackend>());
        mApp->Init(); // the controller loads the cursors
        mApp->mMouseInWindow = true;
    }
    HeadlessBackend& Backend() { return static_cast<HeadlessBackend&>(mApp->GetBackend()); }

    StartFolder mStart;
    std::unique_ptr<TestGameApp> mApp;
};

TEST_F(CursorsTest, EachTypeAsksTheApplicationForItsSystemCursor)
{
    const struct {
        bool custom;
        int type;
        int appType;     // asked of the application
        bool shown;      // the system cursor
        CursorShape shape;
        int picture;     // the current picture's type, 0 for none
    } cases[] = {
        {true, 13, 11, false, CursorShape::None, 13},  {true, 14, 11, false, CursorShape::None, 14},
        {true, 15, 11, false, CursorShape::None, 15},  {true, 18, 11, false, CursorShape::None, 18},
        {true, 20, 11, false, CursorShape::None, 20},  {true, 12, 11, false, CursorShape::None, 0},
        {true, 21, 11, false, CursorShape::None, 0},   {true, 0, 11, false, CursorShape::None, 0},
        {false, 13, 0, true, CursorShape::Arrow, 0},   {false, 14, 1, true, CursorShape::Hand, 0},
        {false, 16, 1, true, CursorShape::Hand, 0},    {false, 20, 1, true, CursorShape::Hand, 0},
        {false, 0, 1, true, CursorShape::Hand, 0},     {false, 21, 1, true, CursorShape::Hand, 0},
    };
    for (const auto& c : cases) {
        mApp->EnableCustomCursors(c.custom);
        SetCursorType(c.type);
        EXPECT_EQ(mApp->mCursorType, c.appType) << c.custom << " " << c.type;
        EXPECT_EQ(Backend().IsCursorShown(), c.shown) << c.custom << " " << c.type;
        if (c.shown) {
            EXPECT_EQ(Backend().CurrentCursor(), c.shape) << c.custom << " " << c.type;
        }
        EXPECT_EQ(CurrentType(), c.picture) << c.custom << " " << c.type;
    }
}

TEST_F(CursorsTest, StartUpAppliesThePlayersChoiceWithThePointer)
{
    // A first start turns custom cursors on.
    EXPECT_TRUE(mApp->mCustomCursors);
    EXPECT_EQ(mApp->mCursorType, 11);
    EXPECT_EQ(CurrentType(), 13);
}

TEST_F(CursorsTest, LoadingMakesThePointerCurrentWhateverTheOptionAndFreeingLeavesNone)
{
    mApp->EnableCustomCursors(false);
    SetCursorType(14);
    EXPECT_EQ(CurrentType(), 0);
    LoadCursors();
    EXPECT_EQ(CurrentType(), 13);
    FreeCursors();
    EXPECT_EQ(GetCurrentCursorImage(), nullptr);
    mApp->EnableCustomCursors(true);
    SetCursorType(14);
    EXPECT_EQ(GetCurrentCursorImage(), nullptr) << "no pictures after freeing";
    EXPECT_EQ(mApp->mCursorType, 11);
}

TEST_F(CursorsTest, ATypeWhosePictureFailedShowsNoCursorAtAll)
{
    std::remove("data/cursors/gears.png");
    LoadCursors();
    mApp->EnableCustomCursors(true);
    SetCursorType(20);
    EXPECT_EQ(GetCurrentCursorImage(), nullptr);
    EXPECT_FALSE(Backend().IsCursorShown());
    SetCursorType(19);
    EXPECT_EQ(CurrentType(), 19);
}

TEST_F(CursorsTest, TheCursorIsDrawnCentredOnTheMouse)
{
    const struct {
        bool custom;
        int type;
        int mouse;  // x and y
        int corner; // x and y of the top-left corner; -1: nothing drawn
        int size;
    } cases[] = {
        {true, 13, 100, 84, 32}, // 32 / 2 = 16
        {true, 19, 85, 70, 31},  // 31 / 2 = 15
        {true, 14, 0, -16, 32},  // cut by the canvas edge
        {false, 13, 100, -1, 32},
        {false, 14, 100, -1, 32},
    };
    for (const auto& c : cases) {
        Jorl::MemoryImage canvas;
        canvas.CreateEmpty(200, 200); // transparent black
        Jorl::Graphics g(&canvas);
        g.SetColor(Jorl::Color(0, 0, 255)); // whatever the widgets left behind: not a tint
        mApp->EnableCustomCursors(c.custom);
        SetCursorType(c.type);
        mApp->mMouseX = mApp->mMouseY = c.mouse;
        DrawCursor(&g);
        const int blue = 24 * (c.type - 12);
        const int lo = c.corner, hi = c.corner + c.size - 1;
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const bool inside = c.corner != -1 && x >= lo && x <= hi && y >= lo && y <= hi;
                // Composited onto the transparent canvas: opaque, the blue a
                // step darker.
                const uint32_t got = UiTest::PixelAt(&canvas, x, y);
                const bool right = inside ? (got >> 8) == 0xFF0000u && std::abs(int(got & 0xFF) - blue) <= 2 : got == 0;
                if (!right && wrong++ == 0)
                    ADD_FAILURE() << "type " << c.type << " custom " << c.custom << " at " << x << "," << y
                                  << ": " << std::hex << got;
            }
        if (c.custom) {
            EXPECT_EQ(g.GetColor(), Jorl::Color(255, 255, 255, 255));
            EXPECT_TRUE(g.GetTintImages());
        }
    }
}

// A top-level widget that paints the whole canvas black.
class Backdrop : public Jorl::Widget {
public:
    Backdrop() { Resize(0, 0, 1024, 768); }
    void Draw(Jorl::Graphics* g) override
    {
        g->SetColor(Jorl::Color(0, 0, 0));
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

TEST_F(CursorsTest, ThePointerIsDrawnIntoEveryFrameOverTheWidgets)
{
    Backdrop backdrop;
    mApp->mWidgetManager->AddWidget(&backdrop);
    mApp->mWidgetManager->BringToFront(&backdrop);
    mApp->mMouseX = 300;
    mApp->mMouseY = 200;
    // The blue of the pointer's picture where the pointer is, in frame after frame.
    auto pointerBlue = [this, &backdrop] {
        backdrop.MarkDirty();
        mApp->DrawFrame();
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        if (!mApp->ReadScreenPixels(pixels, width, height) || width < 400 || height < 300)
            return -1;
        auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu; };
        // Top-left (284, 184), bottom-right (315, 215): the same inside, any other outside.
        const uint32_t inside = at(284, 184);
        if (at(315, 215) != inside || at(300, 200) != inside || at(283, 184) == inside || at(316, 215) == inside)
            return -2;
        return int(inside & 0xFF);
    };
    mApp->EnableCustomCursors(true);
    SetCursorType(CURSOR_POINTER);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_NEAR(pointerBlue(), 24, 2) << "frame " << frame;
    SetCursorType(CURSOR_GEARS);
    EXPECT_NEAR(pointerBlue(), 24 * 8, 2);

    mApp->EnableCustomCursors(false);
    SetCursorType(CURSOR_POINTER);
    EXPECT_EQ(pointerBlue(), -2) << "with custom cursors off the frame holds no picture";
    mApp->mWidgetManager->RemoveWidget(&backdrop);
}

} // namespace
