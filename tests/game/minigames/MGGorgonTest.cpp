// The Gorgon's eyes on the bench: the eyes' one answer found by a search
// and played to the key's turn, the toggles and the hit circles, the
// board's edge, the face's clock, the key item, the saved line through a
// save file, the help and the skip, and the frames a player sees.
#include "tests/game/minigames/PuzzleBench.h"
#include "tests/game/minigames/PuzzleSolvers.h"

#include "game/minigames/MGGorgon.h"

#include <algorithm>
#include <cmath>

namespace {

using PuzzleTest::PuzzleBench;

constexpr int kOriginX = 112, kOriginY = 24;
constexpr int kKeyholeX = kOriginX + 398, kKeyholeY = kOriginY + 418;
// The skip bar's middle, under the board.
constexpr int kSkipX = 512, kSkipY = 616;

class MGGorgonTest : public PuzzleBench {
protected:
    MGGorgon& Opened() { return Shown<MGGorgon>(L"L02_Gorgon"); }
    MGGorgon& Gorgon() { return dynamic_cast<MGGorgon&>(Puzzle()); }
    void PressEye(int eye)
    {
        const MGGorgon::Eye& e = Gorgon().mEyes[size_t(eye)];
        Click(int(e.mX), int(e.mY));
    }
    // The eyes lit, as "0,2,5".
    std::string Lit()
    {
        std::string lit;
        for (int i = 0; i < MGGorgon::kEyes; ++i)
            if (Gorgon().mEyes[size_t(i)].mLit)
                lit += (lit.empty() ? "" : ",") + std::to_string(i);
        return lit;
    }
    // Lights all eight with the one answer, and waits out the face.
    void WakeTheFace()
    {
        for (int eye : {0, 6, 7})
            PressEye(eye);
        UpdatesUndrawn(301);
        ASSERT_TRUE(Gorgon().mKeyholeActive);
        Sounds();
    }
    static int Count(const std::vector<std::wstring>& sounds, const wchar_t* name)
    {
        return int(std::count(sounds.begin(), sounds.end(), name));
    }
};

// Each press set is a set of eyes pressed once each (a second press undoes
// the first); the puzzle's own toggle lists say what each set lights. One
// set of the 256 lights all eight, and playing it, then the key in and
// turned, wins once.
TEST_F(MGGorgonTest, TheOneAnswerThenTheKeyWinsOnce)
{
    MGGorgon& gorgon = Opened();
    const std::vector<int> answers = PuzzleTest::GorgonAnswers(gorgon);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], 1 << 0 | 1 << 6 | 1 << 7);

    for (int eye = 0; eye < MGGorgon::kEyes; ++eye)
        if (answers[0] & (1 << eye))
            PressEye(eye);
    EXPECT_EQ(gorgon.mLitCount, 8);
    EXPECT_EQ(StateOf(L"LockEnabled"), L"Off") << "in the next update";
    Updates(1);
    EXPECT_TRUE(gorgon.mEyesDone);
    EXPECT_EQ(StateOf(L"LockEnabled"), L"On");
    EXPECT_EQ(StateOf(L"BlueStar_1"), L"Disabled");
    EXPECT_EQ(gorgon.mSmokeRoot.mChildren.size(), 180u);
    UpdatesUndrawn(300);
    Hold(L"L02_Key");
    Sounds();
    Click(kKeyholeX, kKeyholeY);
    EXPECT_TRUE(gorgon.mKeyInserted);
    EXPECT_EQ(Held(), L"-");
    EXPECT_EQ(Items(), L"") << "the key used up";
    Click(kKeyholeX, kKeyholeY);
    EXPECT_TRUE(gorgon.mKeyTurning);
    EXPECT_EQ(Sounds(), (std::vector<std::wstring>{L"MGGorgon_KeyInsert", L"MGGorgon_Key"}));
    UpdatesUndrawn(270);
    EXPECT_EQ(Wins(), 0);
    UpdatesUntilClosed();
    EXPECT_EQ(Wins(), 1);
    EXPECT_EQ(gorgon.mState, MiniGameBase::kClosed);
    Open(L"L02_Gorgon");
    UpdatesUndrawn(400);
    EXPECT_EQ(Wins(), 1) << "won once";

    Scene().UnloadMiniGame(L"L02_Gorgon");
    EXPECT_EQ(mUnloaded, (std::vector<std::wstring>{L"MGGorgon_Mouth", L"MGGorgon_Key", L"MGGorgon_EyesDone",
                                                    L"MGGorgon_Click", L"MGGorgon_KeyInsert"}));
}

TEST_F(MGGorgonTest, EyesToggleTheirSetsWithinFiftyPixels)
{
    struct Step {
        int eye;
        const char* lit; // after the press
        int count;
    };
    MGGorgon& gorgon = Opened();
    for (const Step& step : {Step{0, "0,2,5", 3}, Step{5, "1,2,4", 3}, Step{5, "0,2,5", 3}, Step{0, "", 0},
                             Step{6, "6", 1}, Step{6, "", 0}}) {
        PressEye(step.eye);
        EXPECT_EQ(Lit(), step.lit) << "eye " << step.eye;
        EXPECT_EQ(gorgon.mLitCount, step.count);
        EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGGorgon_Click"});
    }
    // The hit circle: strictly within 50 pixels of the centre.
    const MGGorgon::Eye& eye = gorgon.mEyes[3];
    EXPECT_TRUE(eye.Contains(eye.mX + 49.9f, eye.mY));
    EXPECT_FALSE(eye.Contains(eye.mX + 50.0f, eye.mY));
    EXPECT_FALSE(eye.Contains(eye.mX, eye.mY - 50.0f));
    Click(int(eye.mX) + 50, int(eye.mY));
    EXPECT_EQ(Lit(), "");
    Move(int(eye.mX) + 49, int(eye.mY));
    EXPECT_EQ(Cursor(), CURSOR_HAND);
    Click(int(eye.mX) + 49, int(eye.mY));
    EXPECT_EQ(Lit(), "3,6");
}

// The board's edge is the puzzle's own: the whole canvas is its play
// rectangle, so the base never closes it.
TEST_F(MGGorgonTest, TheBoardsEdgeClosesThePanel)
{
    struct Point {
        int x, y;
        bool closes;
    };
    MGGorgon& gorgon = Opened();
    for (const Point& p : {Point{kOriginX + 800, 300, false}, Point{kOriginX, 300, false},
                           Point{500, kOriginY + 600, false}, Point{kOriginX + 801, 300, true},
                           Point{kOriginX - 1, 300, true}, Point{500, kOriginY - 1, true}}) {
        Move(p.x, p.y);
        EXPECT_EQ(Cursor(), p.closes ? CURSOR_HAND : CURSOR_POINTER) << p.x << "," << p.y;
        Click(p.x, p.y);
        EXPECT_EQ(gorgon.mState, p.closes ? MiniGameBase::kClosing : MiniGameBase::kOpen) << p.x << "," << p.y;
        gorgon.mState = MiniGameBase::kOpen;
    }
    // The close button's hover follows the board's frame.
    Move(kOriginX + 797 + 5, kOriginY - 17 + 5);
    EXPECT_TRUE(gorgon.mCloseHover);
    Move(kOriginX + 797, kOriginY - 17 + 5);
    EXPECT_FALSE(gorgon.mCloseHover) << "strictly inside";
}

// The eighth eye's press plays both sounds; the next update wakes the face
// and disables the skip; the keyhole opens in the 301st update from then,
// and the key, once turned, wins in the 271st update after the press.
TEST_F(MGGorgonTest, TheFacesClock)
{
    MGGorgon& gorgon = Opened();
    PressEye(0);
    PressEye(6);
    Sounds();
    PressEye(7);
    EXPECT_EQ(Sounds(), (std::vector<std::wstring>{L"MGGorgon_Click", L"MGGorgon_EyesDone"}));
    EXPECT_NE(gorgon.mSkipButton->mState, ImageButton::STATE_DISABLED);
    Updates(1);
    EXPECT_EQ(gorgon.mSkipButton->mState, ImageButton::STATE_DISABLED);
    EXPECT_EQ(Count(Sounds(), L"MGGorgon_Mouth"), 1);
    UpdatesUndrawn(299);
    EXPECT_FALSE(gorgon.mKeyholeActive);
    Hold(L"L02_Key");
    Click(kKeyholeX, kKeyholeY);
    EXPECT_FALSE(gorgon.mKeyInserted) << "not yet";
    Updates(1);
    EXPECT_TRUE(gorgon.mKeyholeActive) << "the 301st update";
    Hold(L"L02_Key");
    Click(kKeyholeX, kKeyholeY);
    ASSERT_TRUE(gorgon.mKeyInserted);
    UpdatesUndrawn(50);
    EXPECT_EQ(gorgon.mKeyTimer, 0.0f) << "the clock waits for the turn";
    Click(kKeyholeX + 29, kKeyholeY);
    ASSERT_TRUE(gorgon.mKeyTurning);
    UpdatesUndrawn(270);
    EXPECT_FALSE(gorgon.mCompleted);
    EXPECT_EQ(gorgon.mState, MiniGameBase::kOpen);
    Click(kKeyholeX, kKeyholeY);
    EXPECT_EQ(Count(Sounds(), L"MGGorgon_Key"), 1) << "a press while it turns does nothing";
    Updates(1);
    EXPECT_EQ(Wins(), 1) << "the 271st update";
    EXPECT_EQ(gorgon.mState, MiniGameBase::kClosing);
}

// No item: the puzzle's own hint. Another: the scene's answer, and the item
// back in its slot. The key: used up in the one order.
TEST_F(MGGorgonTest, TheKeyholeTakesOnlyTheKey)
{
    MGGorgon& gorgon = Opened();
    Click(kKeyholeX, kKeyholeY);
    EXPECT_EQ(Caption(), L"") << "no keyhole before the face wakes";
    WakeTheFace();
    Click(kKeyholeX, kKeyholeY);
    EXPECT_EQ(Caption(), GetText(L"MG_GORGON_MOUTH_TEXT"));
    Hold(L"L01_ST_Hammer");
    Click(kKeyholeX, kKeyholeY);
    EXPECT_EQ(Caption(), GetText(L"WRONG_INVITEM_CLICK"));
    EXPECT_FALSE(gorgon.mKeyInserted);
    UpdatesUndrawn(200);
    EXPECT_EQ(Items(), L"L01_ST_Hammer:1");
    Hold(L"L02_Key");
    Click(kKeyholeX + 30, kKeyholeY);
    EXPECT_FALSE(gorgon.mKeyInserted) << "30 pixels is outside";
    Hold(L"L02_Key");
    Click(kKeyholeX, kKeyholeY - 29);
    EXPECT_TRUE(gorgon.mKeyInserted);
    EXPECT_EQ(Held(), L"-");
    EXPECT_EQ(Items(), L"L01_ST_Hammer:1");
}

// Saved mid-solve, with the key in, and lit with no key; each line comes
// back from a save file into a new object.
TEST_F(MGGorgonTest, TheLineThroughASaveFile)
{
    struct Case {
        const char* name;
        std::vector<int> presses;
        bool key;
        std::wstring line;
    };
    for (const Case& c : {Case{"fresh", {}, false, L"NNNNNNNNNN"}, Case{"mid-solve", {0, 5}, false, L"NYYNYNNNNN"},
                          Case{"key in", {0, 6, 7}, true, L"YYYYYYYYYN"}}) {
        SCOPED_TRACE(c.name);
        MGGorgon& gorgon = Opened();
        for (int eye : c.presses)
            PressEye(eye);
        if (c.key) {
            UpdatesUndrawn(301);
            Hold(L"L02_Key");
            Click(kKeyholeX, kKeyholeY);
        }
        EXPECT_EQ(gorgon.GetSpecData(), c.line);
        SaveAndRestore();
        MGGorgon& restored = Gorgon();
        EXPECT_NE(&restored, &gorgon);
        EXPECT_EQ(restored.GetSpecData(), c.line);
        EXPECT_EQ(restored.mKeyholeActive, c.key);
        EXPECT_EQ(restored.mEyesDone, c.key);
        EXPECT_EQ(restored.mSkipButton->mState == ImageButton::STATE_DISABLED, c.key);
        Scene().UnloadMiniGame(L"L02_Gorgon");
    }
}

// Lines of another length are ignored; other letters count as unlit. All
// lit with no key replays the face, scene changes included; eight unlit and
// the key in shows the face awake with dark eyes.
TEST_F(MGGorgonTest, RestoredLines)
{
    struct Case {
        std::wstring line;
        std::wstring back;
        bool eyesDone; // at once
    };
    for (const Case& c : {Case{L"", L"NNNNNNNNNN", false}, Case{L"YYYYYYYYY", L"NNNNNNNNNN", false},
                          Case{L"YYYYYYYYYNN", L"NNNNNNNNNN", false}, Case{L"YxYyNNNNNN", L"YNYNNNNNNN", false},
                          Case{L"NNNNNNNNYN", L"NNNNNNNNYN", true}, Case{L"YYYYYYYYYY", L"YYYYYYYYYY", true}}) {
        MGGorgon gorgon(L"L02_Gorgon", L"");
        gorgon.SetSpecData(c.line);
        EXPECT_EQ(gorgon.GetSpecData(), c.back) << std::string(c.line.begin(), c.line.end());
        EXPECT_EQ(gorgon.mEyesDone, c.eyesDone);
    }

    Open(L"L02_Gorgon");
    Puzzle().Close(true);
    UpdatesUndrawn(1);
    Puzzle().SetSpecData(L"YYYYYYYYNN");
    Sounds();
    Scene().OpenMiniGame(L"L02_Gorgon", L"BenchWon");
    EXPECT_EQ(Puzzle().mState, MiniGameBase::kOpening);
    Updates(1);
    EXPECT_TRUE(Gorgon().mEyesDone);
    EXPECT_EQ(Count(Sounds(), L"MGGorgon_Mouth"), 1);
    EXPECT_EQ(StateOf(L"LockEnabled"), L"On");
}

TEST_F(MGGorgonTest, TheHelpKeepsItsPressAndTheSkipLeavesTheKey)
{
    MGGorgon& gorgon = Opened();
    EXPECT_EQ(gorgon.mSkipChargeTime, 180.0f);
    EXPECT_EQ(gorgon.mHelpRect.x, 242);
    EXPECT_EQ(gorgon.mHelpRect.y, 97);
    EXPECT_FALSE(gorgon.mHelpText.empty());
    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    ASSERT_EQ(gorgon.mHelpState, MiniGameBase::kHelpShown);
    PressEye(0);
    EXPECT_EQ(gorgon.mHelpState, MiniGameBase::kHelpFadingOut);
    EXPECT_EQ(Lit(), "") << "the press that puts the help away";
    PressEye(0);
    EXPECT_EQ(Lit(), "") << "nor one while it fades";
    Updates(60);
    PressEye(0);
    EXPECT_EQ(Lit(), "0,2,5");

    gorgon.mSkipCharge = 1;
    Sounds();
    Click(kSkipX, kSkipY);
    EXPECT_EQ(gorgon.mLitCount, 8);
    EXPECT_TRUE(gorgon.mEyesDone);
    EXPECT_FALSE(gorgon.mCompleted) << "the key is still the player's";
    EXPECT_EQ(gorgon.mState, MiniGameBase::kOpen);
    EXPECT_EQ(gorgon.mSkipButton->mState, ImageButton::STATE_DISABLED);
    EXPECT_EQ(StateOf(L"LockEnabled"), L"On");
    const std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(Count(sounds, L"MGGorgon_EyesDone"), 1);
    EXPECT_EQ(Count(sounds, L"MGGorgon_Mouth"), 1);
    UpdatesUndrawn(400);
    EXPECT_EQ(gorgon.mSmokeRoot.mChildren.size(), 180u) << "woken once";
    EXPECT_EQ(Wins(), 0);
    Hold(L"L02_Key");
    Click(kKeyholeX, kKeyholeY);
    Click(kKeyholeX, kKeyholeY);
    UpdatesUndrawn(271);
    EXPECT_EQ(Wins(), 1);
}

// The smoke's draws come from rand in a fixed order, so a seeded run
// bursts the same way every time.
TEST_F(MGGorgonTest, TheFrames)
{
    Opened();
    PressEye(0);
    UpdatesUndrawn(100);
    auto lit = PuzzleFrame();
    // Eyes 0 and 2 lit, eye 1 dark.
    const uint32_t glow = At(*lit, kOriginX + 117, kOriginY + 387);
    const uint32_t dark = At(*lit, kOriginX + 151, kOriginY + 238);
    EXPECT_GT(glow >> 16 & 255, 220u) << std::hex << glow;
    EXPECT_LT(dark >> 16 & 255, 120u) << std::hex << dark;
    EXPECT_TRUE(SceneTest::ColourNear(At(*lit, kOriginX + 205, kOriginY + 136), glow));
    EXPECT_EQ(Hash(*lit, "gorgon_lit"), 10619091298553176490u);

    // The burst near its widest, three and a third seconds on: smoke over
    // the face and beyond the board's edge.
    PressEye(6);
    PressEye(7);
    UpdatesUndrawn(1 + 330);
    auto smoke = PuzzleFrame();
    const uint32_t puff = At(*smoke, kOriginX + 400, kOriginY + 500);
    EXPECT_GT(puff & 255, 150u) << std::hex << puff;
    EXPECT_EQ(Hash(*smoke, "gorgon_smoke"), 17205490524281572048u);

    // The smoke gone, the key in and half way through its turn.
    UpdatesUndrawn(300);
    Hold(L"L02_Key");
    Click(kKeyholeX, kKeyholeY);
    Click(kKeyholeX, kKeyholeY);
    UpdatesUndrawn(100);
    auto key = PuzzleFrame();
    const uint32_t brass = At(*key, kKeyholeX, kKeyholeY);
    EXPECT_GT(brass >> 16 & 255, 180u) << std::hex << brass;
    EXPECT_LT(brass & 255, 120u) << std::hex << brass;
    EXPECT_EQ(Hash(*key, "gorgon_key"), 620709088145712461u);
}

} // namespace
