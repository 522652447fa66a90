// The Gorgon's gate in L02 from the sample data: her face opens her puzzle
// over the scene, the plain panel until the puzzle is built, which a press
// outside closes; her win block wakes her.
#include "tests/game/scene/GameDataFixture.h"

#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "game/minigames/MiniGameBase.h"
#include "game/scene/Procedure.h"
#include "game/scene/TextLayer.h"
#include "game/ui/Tutorial.h"

namespace {

class GorgonGateTest : public SceneTest::GameDataFixture {};

TEST_F(GorgonGateTest, TheFaceOpensHerPuzzleAndHerWinBlockWakesHer)
{
    Tutorial::GetInstance()->mEnabled = false;
    Level& level = Enter(L"L02");
    {
        Jorl::MemoryImage screen;
        screen.CreateEmpty(1024, 768);
        Jorl::Graphics g(&screen);
        level.Draw(&g);
    }
    int left, top, width, height;
    level.FindObject(L"gorgon_face")->GetCurrentState()->GetScreenBounds(left, top, width, height);
    const int x = left + width / 2, y = top + height / 2;
    ASSERT_EQ(NameAt(level, x, y), L"gorgon_face");
    level.MouseDown(x, y, false);
    MiniGameBase* gorgon = level.GetCurrentMiniGame();
    ASSERT_TRUE(gorgon);
    EXPECT_EQ(gorgon->mName, L"L02_Gorgon");
    EXPECT_EQ(gorgon->mOnWin, L"L02_GorgonWon");
    for (int i = 0; i < 60; ++i)
        level.Update();
    EXPECT_EQ(gorgon->mState, MiniGameBase::kOpen);
    level.MouseDown(20, 20, false);
    for (int i = 0; i < 60; ++i)
        level.Update();
    EXPECT_EQ(level.GetCurrentMiniGame(), nullptr) << "closed by a press outside";

    // Won (the puzzle's business), the scene runs her block once.
    level.OpenMiniGame(L"L02_Gorgon", L"");
    level.GetCurrentMiniGame()->mCompleted = true;
    level.Update();
    EXPECT_EQ(level.FindObject(L"gorgon_face")->GetCurrentState()->mName, L"Awake");
    ASSERT_EQ(level.mTextLayer->mKeys.size(), 1u);
    EXPECT_EQ(level.mTextLayer->GetKey(0), L"L02_TEXT_GORGON_WON");
    EXPECT_TRUE(mMissing.empty());
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
