// The push button under real input: what its listener hears for a click,
// a hold, a drag off the button and a release without the focus; the hover
// fade; and the frame look read back as pixels.
#include "InputScript.h"

#include "engine/widget/ButtonWidget.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Jorl {
namespace {

using namespace Platform;
using Testing::EventLog;
using Testing::PixelAt;
using Testing::RecordingButtonListener;
using Testing::WidgetAppTest;

class ButtonTest : public WidgetAppTest {
protected:
    ButtonTest()
    {
        mButton = MakeTop<ButtonWidget>(4, &mListener);
        mButton->Resize(100, 100, 40, 20);
    }
    // Out before its listener goes.
    ~ButtonTest() override { Manager().RemoveWidget(mButton); }
    EventLog Take()
    {
        EventLog out;
        out.swap(mListener.mEvents);
        return out;
    }
    // Draws the dirty widgets into a fresh picture of the canvas.
    MemoryImage& Draw()
    {
        mScreen.CreateEmpty(1024, 768);
        Manager().mScreenImage = &mScreen;
        Manager().MarkAllDirty();
        Manager().DrawScreen();
        Manager().mScreenImage = nullptr;
        return mScreen;
    }
    // At a point of the button.
    uint32_t At(int x, int y) { return PixelAt(mScreen, 100 + x, 100 + y); }

    RecordingButtonListener mListener;
    ButtonWidget* mButton = nullptr;
    MemoryImage mScreen;
};

TEST_F(ButtonTest, AClickReachesTheListenerWithHoldsWhileHeld)
{
    mInput.Move(110, 105);
    mInput.Press(110, 105);
    mInput.Update(2);
    mInput.Release(110, 105);
    EXPECT_EQ(Take(), (EventLog{"enter 4", "move 4 10,5", "down 4x1", "pressed 4", "held 4", "held 4", "clicked 4"}));
    mInput.Update();
    EXPECT_TRUE(Take().empty());
}

TEST_F(ButtonTest, DraggingOffTheButtonStopsTheHoldsAndLosesTheClick)
{
    mInput.Move(110, 105);
    mInput.Press(110, 105);
    mInput.Move(300, 300);
    mInput.Update();
    mInput.Release(300, 300);
    EXPECT_EQ(Take(), (EventLog{"enter 4", "move 4 10,5", "down 4x1", "pressed 4", "leave 4"}));
}

TEST_F(ButtonTest, AReleaseWithoutTheApplicationsFocusIsNoClick)
{
    mInput.Move(110, 105);
    mInput.Press(110, 105);
    Take();
    mInput.FocusLost();
    mInput.Release(110, 105);
    EventLog events = Take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "clicked 4"), 0);
}

TEST_F(ButtonTest, EveryButtonPressesAndTheClickCountIsPassedOn)
{
    mInput.Click(110, 105, MouseButton::Right);
    mInput.Click(110, 105, MouseButton::Middle);
    mInput.DoubleClick(110, 105);
    EventLog downs;
    for (const std::string& e : Take()) {
        if (e.rfind("down", 0) == 0 || e.rfind("clicked", 0) == 0)
            downs.push_back(e);
    }
    EXPECT_EQ(downs, (EventLog{"down 4x1", "clicked 4", "down 4x1", "clicked 4", "down 4x1", "clicked 4", "down 4x2",
                               "clicked 4"}));
}

TEST_F(ButtonTest, TheHoverImageFadesInAndOut)
{
    mButton->mFadeInSpeed = 0.25;
    mButton->mFadeOutSpeed = 0.5;
    mInput.Move(110, 105);
    std::vector<double> alphas;
    for (int i = 0; i < 5; ++i) {
        mInput.Update();
        alphas.push_back(mButton->mOverAlpha);
    }
    EXPECT_EQ(alphas, (std::vector<double>{0.25, 0.5, 0.75, 1, 1}));
    mInput.Move(300, 300);
    mInput.Update();
    EXPECT_EQ(mButton->mOverAlpha, 0.5);
    mInput.Update();
    EXPECT_EQ(mButton->mOverAlpha, 0);

    // Leaving during the fade-in fades out from where it got.
    mInput.Move(110, 105);
    mInput.Update(2);
    mInput.Move(300, 300);
    EXPECT_EQ(mButton->mOverAlpha, 0.5);
    // Leaving before any fade-in starts the fade-out from full strength.
    mInput.Update();
    mInput.Move(110, 105);
    mInput.Move(300, 300);
    EXPECT_EQ(mButton->mOverAlpha, 1);

    // Without fade speeds the hover image comes and goes at once.
    mButton->mFadeInSpeed = 0;
    mButton->mFadeOutSpeed = 0;
    mInput.Move(110, 105);
    EXPECT_EQ(mButton->mOverAlpha, 0);
    mButton->mOverAlpha = 0.4;
    mInput.Move(300, 300);
    EXPECT_EQ(mButton->mOverAlpha, 0);
}

TEST_F(ButtonTest, TheFrameLookBevelsOutAndInWhenPressed)
{
    constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kShadow = 0x848484, kFace = 0xD4D4D4;
    struct Probe {
        int x, y;
        uint32_t idle, pressed;
    } probes[] = {
        {5, 0, kWhite, kBlack},   // top line
        {0, 5, kWhite, kBlack},   // left line
        {5, 19, kBlack, kWhite},  // bottom line
        {39, 5, kBlack, kWhite},  // right line
        {5, 18, kShadow, kFace},  // inner shadow at the bottom when raised
        {5, 1, kFace, kShadow},   // inner shadow at the top when pressed
        {20, 10, kFace, kFace},
    };
    Draw();
    for (const Probe& p : probes)
        EXPECT_EQ(At(p.x, p.y), p.idle) << p.x << "," << p.y;
    mInput.Move(110, 105);
    mInput.Press(110, 105);
    Draw();
    for (const Probe& p : probes)
        EXPECT_EQ(At(p.x, p.y), p.pressed) << p.x << "," << p.y;
    mInput.Release(110, 105);

    // Inverted: the pressed look at rest.
    mButton->mInverted = true;
    mInput.Move(300, 300);
    Draw();
    EXPECT_EQ(At(5, 0), kBlack);
    // A button with only an over image still has the frame look.
    mButton->mInverted = false;
    MemoryImage over;
    mButton->mOverImage = &over;
    Draw();
    EXPECT_EQ(At(20, 10), kFace);
    EXPECT_EQ(mButton->mFont, nullptr) << "no label, no font";
    // Frame off: nothing but the label.
    mButton->mFrameOff = true;
    Draw();
    EXPECT_EQ(At(20, 10), 0u);
    EXPECT_EQ(At(5, 0), 0u);
}

TEST_F(ButtonTest, TheImageLookShiftsThePictureWhenOnlyTheButtonImageIsSet)
{
    auto solid = [](MemoryImage& image, int w, int h, uint32_t argb) {
        image.CreateEmpty(w, h);
        std::fill_n(image.GetPixels(), size_t(w) * size_t(h), argb);
        image.MarkBitsChanged();
    };
    MemoryImage normal, other;
    solid(normal, 40, 20, 0xFF00FF00u);
    solid(other, 40, 20, 0xFFFF0000u);
    mButton->mButtonImage = &normal;
    Draw();
    EXPECT_TRUE(Testing::NearColor(At(0, 0), 0x00FF00u));
    mInput.Move(110, 105);
    mInput.Press(110, 105);
    Draw();
    EXPECT_EQ(At(0, 0), 0u) << "pressed: one pixel right and down";
    EXPECT_TRUE(Testing::NearColor(At(1, 1), 0x00FF00u));
    mInput.Release(110, 105);

    // A state with a source rectangle is drawn from the button image, even
    // when its own picture is set to another.
    mButton->mOverImage = &other;
    mButton->mOverRect = Rect(0, 0, 40, 20);
    Draw();
    EXPECT_TRUE(Testing::NearColor(At(5, 5), 0x00FF00u));
}

TEST_F(ButtonTest, SettingTheSameDisabledStateMarksAButtonWithADisabledImage)
{
    Manager().DrawScreen();
    mButton->SetDisabled(false);
    EXPECT_FALSE(mButton->mDirty);
    MemoryImage disabled;
    mButton->mDisabledImage = &disabled;
    mButton->SetDisabled(false);
    EXPECT_TRUE(mButton->mDirty);
}

} // namespace
} // namespace Jorl
