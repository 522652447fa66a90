// The dialog as the application shows it: its buttons' layout and place in
// front of it, its preferred height, dragging clamped to the canvas, its
// result codes from real clicks, a message box answered by a scripted
// click while the caller waits, and its frame read back as pixels.
#include "InputScript.h"

#include "engine/widget/Dialog.h"
#include "engine/widget/DialogButton.h"

#include <gtest/gtest.h>

namespace Jorl {
namespace {

using namespace Platform;
using Testing::BlockFont;
using Testing::PixelAt;
using Testing::WidgetAppTest;

// Show opens a dialog through the application with fixed header and body texts, and ClickOn
// presses and releases at a widget's centre.
class DialogWidgetTest : public WidgetAppTest {
protected:
    Dialog* Show(int id, int mode, const std::wstring& footer = L"", bool modal = false)
    {
        return mApp.ShowDialog(id, modal, L"Header", L"Body text", footer, mode);
    }
    static Point Centre(const Widget* w) { return Point(w->mX + w->mWidth / 2, w->mY + w->mHeight / 2); }
    void ClickOn(const Widget* w)
    {
        const Point p = Centre(w);
        mInput.Click(p.mX, p.mY);
    }
};

TEST_F(DialogWidgetTest, TheButtonsLieAlongTheBottomEdgeInFrontOfTheDialog)
{
    Dialog* d = Show(1, DIALOG_BUTTONS_YES_NO);
    ASSERT_NE(d->mFirstButton, nullptr);
    ASSERT_NE(d->mSecondButton, nullptr);
    EXPECT_EQ(d->GetRect().mX, 256);
    // The buttons' top lies two 24-pixel steps above the dialog's bottom: a 24-high button over a
    // 24-pixel margin.
    const int buttonsY = d->mY + d->mHeight - 24 - 24;
    // The first button starts 24 in and is 228 wide. The second starts at 260, 8 pixels after the
    // first ends (24 + 228 + 8).
    EXPECT_EQ(d->mFirstButton->GetRect(), Rect(256 + 24, buttonsY, 228, 24));
    EXPECT_EQ(d->mSecondButton->GetRect(), Rect(256 + 260, buttonsY, 228, 24));
    EXPECT_EQ(d->mFirstButton->mLabel, L"YES");
    EXPECT_EQ(d->mSecondButton->mLabel, L"NO");
    EXPECT_EQ(d->mFirstButton->GetColor(0), Color(0, 0, 0)) << "black labels without a component image";

    // Managed as top-level widgets in front of the dialog, also after it moves up.
    auto order = [&] {
        std::vector<Widget*> out;
        for (Widget* w : Manager().mChildren)
            out.push_back(w);
        return out;
    };
    // Later children lie in front, so both buttons follow the dialog in the manager's list.
    EXPECT_EQ(order(), (std::vector<Widget*>{d, d->mFirstButton, d->mSecondButton}));
    auto* other = MakeTop<Testing::LogWidget>(&mLog, "other", Rect(0, 0, 10, 10));
    // Raising the dialog must carry its buttons along, which leaves the other widget first.
    Manager().BringToFront(d);
    std::vector<Widget*> after = order();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], other);
    EXPECT_EQ(after[1], d) << "each button is placed directly in front of the dialog";
    d->Move(100, 50);
    EXPECT_EQ(d->mFirstButton->mX, 100 + 24) << "the buttons follow";

    // The dialog's colour slots 3 and 4 become each button's slots 0 and 1.
    d->SetColor(3, Color(1, 2, 3));
    d->SetColor(4, Color(4, 5, 6));
    EXPECT_EQ(d->mSecondButton->GetColor(0), Color(1, 2, 3));
    EXPECT_EQ(d->mSecondButton->GetColor(1), Color(4, 5, 6));

    DialogButton* first = d->mFirstButton;
    mApp.KillDialogById(1);
    EXPECT_FALSE(Manager().HasWidget(first)) << "the buttons leave with the dialog";
    EXPECT_EQ(order(), (std::vector<Widget*>{other}));
}

// Each expected height is built from the same terms at width 512 with a 16-high font. The terms
// are 48 plus one 16-pixel line, 10 plus the wrapped body, and 8 + 24 + 8 for a row of buttons.
TEST_F(DialogWidgetTest, TheModeDecidesTheButtonsAndThePreferredHeight)
{
    BlockFont font; // height 16, line spacing 16
    auto make = [&](const std::wstring& header, const std::wstring& body, const std::wstring& footer, int mode) {
        auto* d = Make<Dialog>(nullptr, nullptr, 9, false, header, body, footer, mode);
        d->SetHeaderFont(&font);
        d->SetBodyFont(&font);
        return d;
    };
    Dialog* onlyHeader = make(L"Head", L"", L"", DIALOG_BUTTONS_NONE);
    EXPECT_EQ(onlyHeader->GetPreferredHeight(512), 48 + 16);

    Dialog* full = make(L"Head", L"Some body text", L"", DIALOG_BUTTONS_OK_CANCEL);
    Graphics measure;
    measure.SetFont(&font);
    // The body is wrapped to the width less 48 and 4 more pixels, with 16 line spacing, matching
    // the dialog's own measure.
    const int body = full->MeasureWrappedHeight(&measure, 512 - 48 - 4, L"Some body text", 16);
    EXPECT_GT(body, 0);
    EXPECT_EQ(full->GetPreferredHeight(512), 48 + 16 + 10 + body + 8 + 24 + 8);

    Dialog* footer = make(L"Head", L"", L"Continue", DIALOG_BUTTONS_FOOTER);
    ASSERT_NE(footer->mFirstButton, nullptr);
    EXPECT_EQ(footer->mSecondButton, nullptr);
    EXPECT_EQ(footer->mFirstButton->mLabel, L"Continue");
    EXPECT_EQ(footer->GetPreferredHeight(512), 48 + 16 + 8 + 24 + 8) << "no footer line";
    footer->Resize(0, 0, 512, 120);
    // A lone footer button spans the width less 24 on each side, 512 - 48 = 464, and sits 24 above
    // the bottom.
    EXPECT_EQ(footer->mFirstButton->GetRect(), Rect(24, 120 - 24 - 24, 464, 24));

    // Mode 7 makes no button, just as the no-buttons mode does.
    for (int mode : {DIALOG_BUTTONS_NONE, 7}) {
        Dialog* none = make(L"", L"", L"Footer", mode);
        EXPECT_EQ(none->mFirstButton, nullptr);
        EXPECT_EQ(none->GetPreferredHeight(512), 48 + 16) << "the footer line, no button term";
    }
}

TEST_F(DialogWidgetTest, DraggingMovesTheDialogButNeverFarPastTheCanvas)
{
    Dialog* d = Show(2, DIALOG_BUTTONS_YES_NO);
    const int w = d->mWidth, h = d->mHeight;
    // A press near the dialog's top starts the drag and sets cursor type 2. The dialog then moves
    // by the mouse's own movement, (20, 10) here.
    mInput.Move(300, 170);
    mInput.Press(300, 170);
    EXPECT_TRUE(d->mDragging);
    EXPECT_EQ(mApp.mCursorType, 2) << "the drag cursor";
    mInput.Move(320, 180);
    EXPECT_EQ(d->GetRect(), Rect(276, 163, w, h));
    // Far off the canvas the dialog is clamped so that at most 8 pixels pass the right and bottom
    // edges, and -8 at the left and top.
    mInput.Move(1100, 1000);
    EXPECT_EQ(d->mX, 1024 - w + 8);
    EXPECT_EQ(d->mY, 768 - h + 8);
    mInput.Move(1020, 700);
    // The grab point is taken afresh from the clamped place, w - 9 pixels into the dialog, so the
    // dialog moves back as soon as the mouse does.
    EXPECT_EQ(d->mX, 1020 - (w - 9)) << "follows back at once from the clamped place";
    mInput.Move(-300, -300);
    EXPECT_EQ(d->mX, -8);
    EXPECT_EQ(d->mY, -8);
    mInput.Release(-300, -300);
    EXPECT_FALSE(d->mDragging);
    EXPECT_EQ(mApp.mCursorType, 0);

    // The second press of a double-click starts no drag.
    mInput.Click(300, 10);
    mInput.Press(300, 10);
    EXPECT_FALSE(d->mDragging);
    mInput.Release(300, 10);
}

TEST_F(DialogWidgetTest, ClickingAButtonSetsTheResultAndRaisesTheApplicationsButtonEvent)
{
    Dialog* d = Show(5, DIALOG_BUTTONS_YES_NO);
    // The events carry 2000 plus the dialog id for the first button and 3000 plus it for the
    // second, here dialog 5.
    ClickOn(d->mFirstButton);
    EXPECT_EQ(d->mResult, DIALOG_RESULT_YES);
    ClickOn(d->mSecondButton);
    EXPECT_EQ(d->mResult, DIALOG_RESULT_NO) << "a later click overwrites";
    std::vector<std::string> events;
    for (const std::string& e : mApp.mLog) {
        if (e.rfind("Button", 0) == 0)
            events.push_back(e);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"ButtonPressed 2005", "ButtonClicked 2005", "ButtonPressed 3005",
                                                "ButtonClicked 3005"}));
    // Ids other than the two buttons' change nothing.
    d->ButtonClicked(1);
    EXPECT_EQ(d->mResult, DIALOG_RESULT_NO);
}

TEST_F(DialogWidgetTest, AMessageBoxIsAnsweredByAClickWhileTheCallerWaits)
{
    // A modal dialog becomes the manager's modal widget. The queued click is delivered while
    // WaitForResult runs, and the OK button answers DIALOG_RESULT_YES.
    Dialog* box = Show(6, DIALOG_BUTTONS_OK_CANCEL, L"", true);
    EXPECT_EQ(Manager().mModalWidget, box);
    const Point ok = Centre(box->mFirstButton);
    mInput.QueueClick(ok.mX, ok.mY);
    mApp.mLoadingCompleted = true;
    EXPECT_EQ(box->WaitForResult(true), DIALOG_RESULT_YES);
    // Once answered, the dialog is gone from its id, the modal widget is cleared and no child
    // remains.
    EXPECT_EQ(mApp.GetDialog(6), nullptr);
    EXPECT_EQ(Manager().mModalWidget, nullptr);
    EXPECT_TRUE(Manager().mChildren.empty()) << "the box and its buttons are gone";

    // A box taken away without a click answers nothing.
    Dialog* second = Show(7, DIALOG_BUTTONS_YES_NO, L"", true);
    // Killing the box before waiting makes the wait return DIALOG_RESULT_NONE.
    mApp.KillDialogById(7);
    EXPECT_EQ(second->WaitForResult(false), DIALOG_RESULT_NONE);
    mApp.ProcessTimedDeletions();
}

TEST_F(DialogWidgetTest, TheFrameIsDrawnFromTheColourTable)
{
    // The white backdrop behind the dialog shows where nothing is drawn, and the shadow's
    // half-black over white reads as 0x7F7F7F.
    auto* backdrop = MakeTop<Testing::FillWidget>(nullptr, "backdrop", Rect(0, 0, 1024, 768), Color(255, 255, 255));
    Manager().SendToBack(backdrop);
    Dialog* d = Show(8, DIALOG_BUTTONS_OK_CANCEL);
    MemoryImage screen;
    screen.CreateEmpty(1024, 768);
    Manager().mScreenImage = &screen;
    Manager().DrawScreen();
    Manager().mScreenImage = nullptr;
    auto at = [&](int x, int y) { return PixelAt(screen, d->mX + x, d->mY + y); };
    // Probes at y 40 find the outline at x 12 and at width - 13, with fill from x 13. The shadow
    // strip lies on the right and bottom only, so x 6 on the left stays white.
    EXPECT_EQ(at(12, 40), 0xFFFFFFu) << "outline";
    EXPECT_EQ(at(13, 40), 0x505050u) << "fill";
    EXPECT_EQ(at(d->mWidth - 13, 40), 0xFFFFFFu) << "outline on the right";
    EXPECT_EQ(at(d->mWidth - 6, 40), 0x7F7F7Fu) << "half-black shadow strip";
    EXPECT_EQ(at(6, 40), 0xFFFFFFu) << "no shadow on the left";
    EXPECT_EQ(at(8, d->mHeight - 6), 0xFFFFFFu) << "the bottom strip starts at 24";
    EXPECT_EQ(at(30, d->mHeight - 6), 0x7F7F7Fu);
    const Point face = Centre(d->mFirstButton);
    // Eight pixels above the first button's centre lies on the button's face colour.
    EXPECT_EQ(PixelAt(screen, face.mX, face.mY - 8), 0xD4D4D4u) << "the buttons' own face";
}

} // namespace
} // namespace Jorl
