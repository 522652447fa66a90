// The game's share of the run probe, in process on the sample data: the
// state line follows the player from the logos through the first-run
// dialog and the menu into the gate, and the names a script uses lead to
// the buttons and objects they name.
#include "GameInProcess.h"

#include "engine/app/RunProbe.h"
#include "engine/widget/ButtonWidget.h"
#include "engine/widget/EditWidget.h"
#include "engine/widget/WidgetManager.h"
#include "game/program/RunProbeState.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "game/ui/AnimatedIntro.h"
#include "game/ui/Controller.h"
#include "game/ui/GameView.h"
#include "game/ui/ImageButton.h"
#include "game/ui/MainMenu.h"
#include "game/ui/ProfileCreate.h"
#include "game/ui/ProfilesMenu.h"
#include "game/ui/Tutorial.h"

#include <gtest/gtest.h>

namespace {

TEST(ProbeTextTest, LeavesPlainTextAndEscapesTheRest)
{
    const struct {
        std::wstring text;
        std::string word;
    } cases[] = {
        {L"L01_ST", "L01_ST"},
        {L"", ""},
        {L"Zo\u00eb \u0141", "Zo\\u00eb\\u0020\\u0141"},
        {L"a=b;c,d\\", "a\\u003db\\u003bc\\u002cd\\u005c"},
        {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\\ud83d\\ude00"},
        {L"\U0001F600", "\\U0001f600"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProbeText(c.text), c.word);
}

// A missing file gives "none", and so does a folder in the file's place. Any readable file, even
// an empty one, gives eight lower-case hex digits computed from its bytes.
TEST(ProbeFileHashTest, HashesTheBytesOrSaysNone)
{
    GameTest::TempFolder folder;
    EXPECT_EQ(ProbeFileHash(folder.Path() + "/missing"), "none");
    GameTest::WriteFile(folder.Path() + "/empty", "");
    EXPECT_EQ(ProbeFileHash(folder.Path() + "/empty"), "811c9dc5");
    GameTest::WriteFile(folder.Path() + "/a", "a");
    EXPECT_EQ(ProbeFileHash(folder.Path() + "/a"), "e40c292c");
    // A folder where the save should be is no save (it was read, and threw).
    Jorl::Platform::MakeFolder(folder.Path() + "/SaveFile_0.xml");
    EXPECT_EQ(ProbeFileHash(folder.Path() + "/SaveFile_0.xml"), "none");
}

// Runs the whole game in process and asks its probe describer for the state line and for the
// rectangles of named things.
class RunProbeStateTest : public GameTest::GameInProcess {
protected:
    std::string State() { return mApp->mRunProbeGame->Describe(); }
    // The line is padded with a trailing space and searched for the pair with a space on both
    // sides, so a pair matches only as a whole word preceded by a space. For example, "stage=menu"
    // does not match inside "stage=menus".
    bool Says(const std::string& pair) { return (State() + " ").find(" " + pair + " ") != std::string::npos; }
    // The centre of a named thing, clicked through the controller.
    bool ClickNamed(const std::string& name)
    {
        int x = 0;
        int y = 0;
        // An unknown name or a thing that is not up returns false before any input is sent.
        if (!Jorl::RunProbe::FindObjectCentre(*mApp, name, x, y))
            return false;
        Controller* front = Controller::GetInstance();
        front->MouseMove(x, y);
        front->MouseDown(x, y, Jorl::MOUSE_BUTTON_LEFT, 1);
        front->MouseUpAt(x, y);
        // Dialog buttons are the toolkit's: they go through the manager.
        mApp->mWidgetManager->MouseMove(x, y);
        return true;
    }
    // Starting from width 0 lets a name the describer cannot place come back with width 0, which
    // the tests below read as "not up".
    Jorl::Rect Bounds(const std::string& name)
    {
        Jorl::Rect bounds(-1, -1, 0, 0);
        mApp->mRunProbeGame->FindObject(name, bounds);
        return bounds;
    }

};

TEST_F(RunProbeStateTest, TheLineFollowsThePlayerAndTheNamesLeadToTheirThings)
{
    Controller* front = Controller::GetInstance();
    ASSERT_NE(mApp->mRunProbeGame, nullptr) << "the game registers its describer";
    // The splash is only checked once loading has ended and the pause overlay has faded to zero.
    ASSERT_TRUE(RunUntil([&] { return !front->mLoadingScreen.load() && front->mPauseOverlayAlpha <= 0.0f; }));
    EXPECT_TRUE(Says("stage=splash")) << State();
    EXPECT_EQ(Bounds("menu.start").mWidth, 0) << "the menu is not up yet";
    ASSERT_TRUE(ClickNamed("splash"));
    ASSERT_TRUE(RunUntil([&] { return front->mMainMenu && front->mMainMenu->mShown; }, 10));

    // The first run's dialog: the name goes in with a letter the fonts lack.
    ASSERT_NE(front->mProfilesMenu->mCreateDialog, nullptr);
    EXPECT_TRUE(Says("stage=profiles")) << State();
    EXPECT_TRUE(Says("dialog=new-player")) << State();
    ProfileCreate* dialog = front->mProfilesMenu->mCreateDialog;
    const Jorl::Rect ok = Bounds("dialog.ok");
    // The probe gives the dialog's buttons in canvas coordinates: the dialog's own position plus
    // the button's offset within it.
    EXPECT_EQ(ok.mX, dialog->mX + dialog->mOkButton->mX);
    EXPECT_EQ(ok.mWidth, dialog->mOkButton->mWidth);
    EXPECT_EQ(Bounds("dialog.name").mX, dialog->mX + dialog->mNameField->mX);
    // Each letter is sent through the widget manager as a 16-bit code, so the name field must take
    // letters the fonts cannot draw.
    for (wchar_t c : std::wstring(L"\u0141ucj\u00e9"))
        mApp->mWidgetManager->KeyChar(uint16_t(c));
    EXPECT_EQ(dialog->mNameField->mText, L"\u0141ucj\u00e9");
    // Key code 13 pressed and released confirms the dialog, and the profiles menu then has 100
    // counted frames to hide.
    mApp->mWidgetManager->KeyDown(13);
    mApp->mWidgetManager->KeyUp(13);
    ASSERT_TRUE(RunUntil([&] { return front->mProfilesMenu->IsHidden(); }, 100));
    EXPECT_TRUE(Says("stage=menu")) << State();
    // The player's name appears on the line in ProbeText's escaped form.
    EXPECT_TRUE(Says("player=\\u0141ucj\\u00e9")) << State();
    // The save field carries ProbeFileHash of the selected player's save file, so it tracks that
    // file's bytes.
    EXPECT_TRUE(Says("save=" + ProbeFileHash(ProfileManager::GetInstance()->SaveFilePath()))) << State();
    EXPECT_EQ(Bounds("menu.start"), front->mMainMenu->mButtons[MainMenu::BUTTON_START]->GetRect());

    ASSERT_TRUE(ClickNamed("menu.start"));
    ASSERT_TRUE(RunUntil([&] { return front->mIntro && front->mIntro->mActive; }, 200));
    EXPECT_TRUE(Says("stage=intro")) << State();
    EXPECT_TRUE(Says("music=Intro")) << State();
    // The skip button is clicked only once the intro reports that it can be skipped, which may
    // take up to 700 counted frames.
    ASSERT_TRUE(RunUntil([&] { return front->mIntro->IsSkippable(); }, 700));
    ASSERT_TRUE(ClickNamed("intro.skip"));
    ASSERT_TRUE(RunUntil([&] { return front->mGameWidget && front->mGameWidget->mInGame; }, 200));
    LevelManager* levels = LevelManager::GetInstance();
    // The scene fields are read only after a current level exists and the level manager's timer
    // has gone below zero.
    ASSERT_TRUE(RunUntil([&] { return levels->GetCurrentLevel() && levels->mTimer < 0.0f; }));
    EXPECT_TRUE(Says("stage=game")) << State();
    EXPECT_TRUE(Says("scene=L01")) << State();
    EXPECT_TRUE(Says("target=-")) << State();
    EXPECT_TRUE(Says("diary=closed:0/1")) << State();
    EXPECT_TRUE(Says("guide=closed:0")) << State();

    // Objects by their scene names: the book in the car lies at 730,548.
    const Jorl::Rect book = Bounds("book");
    // The bounds must contain the point strictly, not merely touch it at an edge.
    EXPECT_TRUE(book.mX < 730 && 730 < book.mX + book.mWidth && book.mY < 548 && 548 < book.mY + book.mHeight)
        << book.mX << "," << book.mY << " " << book.mWidth << "x" << book.mHeight;
    EXPECT_EQ(Bounds("no_such_object").mWidth, 0);

    // The tips' question, answered by name.
    Tutorial* tips = Tutorial::GetInstance();
    // The first question can come up late, so the wait allows up to 1500 counted frames.
    ASSERT_TRUE(RunUntil([&] { return tips->mTip == Tutorial::TIP_FIRST_QUESTION &&
                                      tips->mWindowState == Tutorial::WINDOW_SHOWN; },
                         1500));
    EXPECT_TRUE(Says("tip=FIRST_QUESTION")) << State();
    EXPECT_EQ(Bounds("tutorial.hole").mWidth, 0) << "the question has no hole";
    ASSERT_TRUE(ClickNamed("tutorial.no"));
    ASSERT_TRUE(RunUntil([&] { return !tips->IsWindowUp(); }, 200));
    // Answering "no" turns the tips off, and the line shows this as tutorial=0.
    EXPECT_TRUE(Says("tutorial=0")) << State();
    EXPECT_EQ(Bounds("tutorial.yes").mWidth, 0) << "the window is down";

    // The panel's buttons, and what is not up.
    EXPECT_GT(Bounds("panel").mWidth, 0);
    // The panel is up even while lowered, and its top edge lies at y 762 or below.
    EXPECT_GE(Bounds("panel").mY, 762) << "the lowered panel's edge";
    EXPECT_GT(Bounds("panel.diary").mWidth, 0);
    EXPECT_GT(Bounds("panel.menu").mWidth, 0);
    EXPECT_EQ(Bounds("panel.nothing").mWidth, 0);
    EXPECT_EQ(Bounds("founditem").mWidth, 0);
    EXPECT_EQ(Bounds("minigame.outside").mWidth, 0);
    EXPECT_EQ(Bounds("inventory.L01_ST_Hammer").mWidth, 0) << "not held";
    EXPECT_EQ(Bounds("gamemenu.music").mWidth, 0) << "the in-game menu is closed";
    EXPECT_TRUE(Says("found=0")) << State();
    EXPECT_TRUE(Says("minigame=-")) << State();
    EXPECT_EQ(Bounds("minigame.skip").mWidth, 0) << "no puzzle open";
    // A point of the canvas by its coordinates.
    const Jorl::Rect point = Bounds("at.1023.40");
    // "at.X.Y" names a 1x1 rectangle at that point of the canvas, and x 1023 is accepted.
    EXPECT_EQ((std::vector<int>{point.mX, point.mY, point.mWidth, point.mHeight}), (std::vector<int>{1023, 40, 1, 1}));
    // Rejected forms: x 1024 or y 768, a negative number, one number or three, letters, and a
    // number with a leading zero.
    for (const char* wrong : {"at.1024.40", "at.10", "at.10.768", "at.-1.5", "at.1.2.3", "at.x.y", "at.01234.5"})
        EXPECT_EQ(Bounds(wrong).mWidth, 0) << wrong;
}

} // namespace
