// The bench itself, with a puzzle of its own made through the seam: its
// item taken and refused as the scene does everywhere, one win block per
// win, its line through a save file and back, and a restore that plays a
// sound doing so on the main thread.
#include "tests/game/minigames/BenchPuzzle.h"
#include "tests/game/minigames/PuzzleBench.h"

#include "tests/engine/platform/TempFolder.h"

#include <algorithm>

namespace {

using PuzzleTest::BenchPuzzle;
using PuzzleTest::PuzzleBench;

class PuzzleBenchTest : public PuzzleBench {
protected:
    void SetUp() override
    {
        PuzzleBench::SetUp();
        SetMiniGameMakerForTests(&BenchPuzzle::Make);
    }
    BenchPuzzle& Bench() { return static_cast<BenchPuzzle&>(Puzzle()); }
    BenchPuzzle& Opened()
    {
        Open(L"BenchPuzzle");
        Updates(51);
        Sounds();
        return Bench();
    }
};

TEST_F(PuzzleBenchTest, TheItemIsTakenOnlyByName)
{
    BenchPuzzle& puzzle = Opened();
    EXPECT_EQ(puzzle.mSkipButton->mState, ImageButton::STATE_DISABLED) << "waits for its item";
    Click(512, 340);
    EXPECT_EQ(Caption(), GetText(L"MG_GORGON_MOUTH_TEXT")) << "no item: its own hint";
    EXPECT_TRUE(puzzle.mLocked);

    Hold(L"L01_ST_Hammer");
    Click(512, 340);
    EXPECT_EQ(Caption(), GetText(L"WRONG_INVITEM_CLICK")) << "another item: the scene's answer";
    EXPECT_EQ(Held(), L"-");
    Updates(200);
    EXPECT_EQ(Items(), L"L01_ST_Hammer:1") << "back in its slot";

    Hold(L"L02_Key");
    EXPECT_EQ(Items(), L"L02_Key:0,L01_ST_Hammer:1");
    Sounds();
    Click(512, 340);
    EXPECT_FALSE(puzzle.mLocked);
    EXPECT_EQ(Held(), L"-");
    EXPECT_EQ(Items(), L"L01_ST_Hammer:1") << "used up, its slot gone";
    EXPECT_EQ(puzzle.mSkipButton->mState, ImageButton::STATE_NORMAL);
    const std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"BenchPuzzle_Unlock"), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"BenchPuzzle_Press"), 0) << "the unlocking press only";
}

TEST_F(PuzzleBenchTest, OneWinBlockPerWinAndItsSoundsUnloaded)
{
    BenchPuzzle& puzzle = Opened();
    Hold(L"L02_Key");
    for (int i = 0; i < 4; ++i)
        Click(512, 340);
    EXPECT_TRUE(puzzle.mCompleted);
    EXPECT_EQ(puzzle.mState, MiniGameBase::kClosing);
    EXPECT_EQ(Wins(), 0) << "in the next update";
    Updates(1);
    EXPECT_EQ(Wins(), 1);
    UpdatesUntilClosed();
    Click(512, 340);
    Updates(100);
    EXPECT_EQ(Wins(), 1);
    EXPECT_EQ(puzzle.GetSpecData(), L"3");

    Scene().UnloadMiniGame(L"BenchPuzzle");
    EXPECT_EQ(mUnloaded, (std::vector<std::wstring>{L"BenchPuzzle_Unlock", L"BenchPuzzle_Press",
                                                    L"BenchPuzzle_Restored"}));
}

// Saved open with two presses made: the save file gives the line back to
// a puzzle made on another thread, whose sound waits for the main thread;
// the puzzle opens again and a third press wins it.
TEST_F(PuzzleBenchTest, TheLineGoesThroughASaveFileAndBack)
{
    Opened();
    Hold(L"L02_Key");
    Click(512, 340);
    Click(512, 340);
    Click(512, 340);
    EXPECT_EQ(Bench().GetSpecData(), L"2");
    Sounds();

    SaveAndRestore();
    const std::string save = Jorl::Platform::Testing::ReadWholeFile(mFolder.Path() + "/SaveFile_0.xml");
    EXPECT_NE(save.find("<minigame name=\"BenchPuzzle\" state=\"2\" specdata=\"2\" on_win=\"BenchWon\" />"),
              std::string::npos)
        << save;
    EXPECT_TRUE(mRestoredSounds.empty()) << "nothing played on the loading thread";
    BenchPuzzle& restored = Bench();
    EXPECT_EQ(restored.mPresses, 2);
    EXPECT_FALSE(restored.mLocked);
    EXPECT_TRUE(restored.mRestoredOnMainThread);
    EXPECT_EQ(Sounds(), (std::vector<std::wstring>{L"BenchPuzzle_Restored", L"zoom_in"}));
    EXPECT_EQ(Scene().GetCurrentMiniGame(), &restored) << "saved open, opened again";
    Updates(51);
    Click(512, 340);
    Updates(1);
    EXPECT_EQ(Wins(), 1);
}

} // namespace
