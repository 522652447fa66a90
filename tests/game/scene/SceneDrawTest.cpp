// Drawing a scene, read back from the destination: placement about the
// hotspot, drawing order, tint and alpha through the ancestors, additive
// mode, clips, frames, hit zones, and that what is drawn is what is hit.
// The blits soften a picture's outermost pixels, so the tests read well
// inside and well outside the pictures, and compare drawing with hit tests
// away from the edges.
#include "tests/game/scene/SceneFixture.h"

#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"

namespace {

using SceneTest::ColourNear;
using SceneTest::SceneFixture;
using SceneTest::UpdateObjects;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class SceneDrawTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        SKIP_UNLESS_SOFTWARE_DRAWS_TRANSFORMED_BLITS();
        WritePicture("data/d/red.png", 10, 10, [](int, int) { return kRed; });
        WritePicture("data/d/blue.png", 10, 10, [](int, int) { return kBlue; });
        WritePicture("data/d/white.png", 10, 10, [](int, int) { return kWhite; });
        WritePicture("data/d/green.png", 40, 40, [](int, int) { return kGreen; });
        // 20 x 10: the top-left pixel marked, so turns and mirrors show.
        WritePicture("data/d/marked.png", 20, 10, [](int x, int y) { return x < 2 && y < 2 ? kRed : kWhite; });
        WritePicture("data/d/strip.png", 20, 10, [](int x, int) { return x < 10 ? kRed : kBlue; });
        mScreen.CreateEmpty(200, 150);
    }

    // Draws the scene onto opaque black.
    void DrawScene(Level& level)
    {
        Jorl::Graphics g(&mScreen);
        g.SetColor(Jorl::Color(0, 0, 0, 255));
        g.FillRect(0, 0, 200, 150);
        level.Draw(&g);
    }

    uint32_t At(int x, int y) { return mScreen.GetPixels()[y * mScreen.mWidth + x]; }

    Jorl::MemoryImage mScreen;
};

TEST_F(SceneDrawTest, TheHotspotPixelLandsOnThePositionAndLaterObjectsLieAbove)
{
    auto level = LoadScene("Order", R"(<level>
        <object name="lower"><state name="s" img="data/d/red" pos="20,20"/></object>
        <object name="upper"><state name="s" img="data/d/blue" pos="30,30" hotspot="5,5"/></object>
    </level>)");
    DrawScene(*level);
    // The lower one covers 20..29, the upper one 25..34 (its top-left 5
    // before its position).
    EXPECT_TRUE(ColourNear(At(22, 22), kRed));
    EXPECT_TRUE(ColourNear(At(23, 27), kRed));
    EXPECT_TRUE(ColourNear(At(27, 27), kBlue));
    EXPECT_TRUE(ColourNear(At(32, 32), kBlue));
    EXPECT_EQ(At(18, 22), kBlack);
    EXPECT_EQ(At(22, 18), kBlack);
    EXPECT_EQ(At(36, 30), kBlack);
    EXPECT_EQ(At(32, 22), kBlack);
}

TEST_F(SceneDrawTest, ColourAndAlphaMultiplyDownTheAncestors)
{
    auto level = LoadScene("Tint", R"(<level>
        <object name="red"><state name="s" img="data/d/white" pos="10,10" color="255,0,0,255"/></object>
        <object name="parent"><state name="s" pos="100,10" color="128,255,255,255"/></object>
        <object name="child" parent="parent"><state name="s" img="data/d/white" pos="0,0" color="255,255,0,255"/></object>
        <object name="half"><state name="s" img="data/d/white" pos="10,50" color="255,255,255,128"/></object>
        <object name="none"><state name="s" img="data/d/white" pos="30,50" color="255,255,255,0"/></object>
    </level>)");
    DrawScene(*level);
    EXPECT_TRUE(ColourNear(At(15, 15), kRed));
    EXPECT_TRUE(ColourNear(At(105, 15), 0xFF80FF00u));
    const uint32_t half = At(15, 55);
    EXPECT_NEAR(int(half & 0xFF), 128, 2);
    EXPECT_EQ(half >> 24, 0xFFu);
    EXPECT_EQ(At(35, 55), kBlack);
}

TEST_F(SceneDrawTest, AdditiveStatesAddAndHitZonesDrawNothing)
{
    auto level = LoadScene("Modes", R"(<level>
        <object name="ground"><state name="s" img="data/d/green" pos="0,0"/></object>
        <object name="add"><state name="s" img="data/d/red" pos="5,5" is_add="true"/></object>
        <object name="zone"><state name="s" img="data/d/blue" pos="20,20" is_hitzone="true"/></object>
    </level>)");
    DrawScene(*level);
    EXPECT_TRUE(ColourNear(At(8, 8), 0xFFFFFF00u));
    EXPECT_TRUE(ColourNear(At(25, 25), kGreen));
    EXPECT_TRUE(level->FindObject(L"zone")->HitTest(25, 25));
}

TEST_F(SceneDrawTest, AClipCutsTheObjectOnTheCanvas)
{
    auto level = LoadScene("Clip", R"(<level>
        <object name="o"><state name="s" img="data/d/green" pos="20,20" clip="0,0,30,200"/></object>
        <object name="after"><state name="s" img="data/d/red" pos="40,20"/></object>
    </level>)");
    DrawScene(*level);
    EXPECT_TRUE(ColourNear(At(29, 25), kGreen));
    EXPECT_EQ(At(30, 25), kBlack);
    // The clip is the one object's.
    EXPECT_TRUE(ColourNear(At(45, 25), kRed));
}

TEST_F(SceneDrawTest, TheAnimationPositionPicksTheFrame)
{
    auto level = LoadScene("Frames", R"(<level>
        <object name="a"><state name="s" img="data/d/strip" frames="2" pos="10,10"/></object>
        <object name="b"><state name="s" img="data/d/strip" frames="2" anim="60" pos="30,10"/></object>
    </level>)");
    DrawScene(*level);
    EXPECT_TRUE(ColourNear(At(15, 15), kRed));
    EXPECT_EQ(At(21, 15), kBlack);
    EXPECT_TRUE(ColourNear(At(35, 15), kBlue));
    EXPECT_EQ(At(41, 15), kBlack);
}

TEST_F(SceneDrawTest, TurnedScaledAndMirroredObjectsAreHitExactlyWhereTheyAreDrawn)
{
    const char* states[] = {
        R"(pos="100,75" rot="90")",
        R"(pos="100,75" rot="-30" hotspot="10,5")",
        R"(pos="60,40" scale="300,200")",
        R"(pos="100,75" scale="-100,100")",
        R"(pos="100,75" scale="150,150" rot="45" hotspot="3,7")",
    };
    for (const char* state : states) {
        SCOPED_TRACE(state);
        auto level = LoadScene("Shape", std::string(R"(<level><object name="o"><state name="s" img="data/d/marked" )") +
                                            state + "/></object></level>");
        DrawScene(*level);
        SceneObject& o = *level->mObjects[0];
        auto drawnAt = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < 200 && y < 150 && At(x, y) != kBlack;
        };
        // A pixel where drawing and hit test disagree must lie on the
        // drawn outline: within 3 pixels of one that agrees (the blits
        // soften the outermost texels, and a tripled texel's half is 1.5
        // pixels).
        int drawn = 0, farMismatches = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                const bool hit = o.HitTest(x, y);
                drawn += drawnAt(x, y);
                if (drawnAt(x, y) == hit)
                    continue;
                bool nearEdge = false;
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx)
                        nearEdge = nearEdge || drawnAt(x + dx, y + dy) == hit;
                farMismatches += !nearEdge;
            }
        EXPECT_GT(drawn, 100);
        EXPECT_EQ(farMismatches, 0);
    }
}

TEST_F(SceneDrawTest, APositiveTurnIsCounterClockwiseAboutTheHotspot)
{
    auto level = LoadScene("Turn", R"(<level>
        <object name="o"><state name="s" img="data/d/marked" pos="100,75" rot="90"/></object></level>)");
    DrawScene(*level);
    // The marked top-left corner stays at the pivot; the long side points up.
    bool redAtPivot = false;
    for (int y = 73; y <= 76; ++y)
        for (int x = 99; x <= 102; ++x)
            redAtPivot = redAtPivot || ColourNear(At(x, y), kRed);
    EXPECT_TRUE(redAtPivot);
    EXPECT_TRUE(ColourNear(At(105, 60), kWhite));
    EXPECT_EQ(At(105, 79), kBlack);
    EXPECT_EQ(At(98, 65), kBlack);
    int left, top, width, height;
    level->mObjects[0]->GetCurrentState()->GetScreenBounds(left, top, width, height);
    EXPECT_NEAR(left, 100, 1);
    EXPECT_NEAR(top, 55, 1);
    EXPECT_NEAR(width, 10, 1);
    EXPECT_NEAR(height, 20, 1);
}

TEST_F(SceneDrawTest, ParentsCarryTheirChildrenAboutTheirPivot)
{
    auto level = LoadScene("Carry", R"(<level>
        <object name="p"><state name="s" pos="100,100" rot="90" scale="200,200"/></object>
        <object name="c" parent="p"><state name="s" img="data/d/red" pos="10,0"/></object>
    </level>)");
    DrawScene(*level);
    // The child's 10 x 10 at (10, 0) of the parent, doubled and turned up:
    // x 100..119, y 61..80.
    EXPECT_TRUE(ColourNear(At(110, 70), kRed));
    EXPECT_EQ(At(123, 70), kBlack);
    EXPECT_EQ(At(110, 84), kBlack);
    EXPECT_EQ(At(110, 57), kBlack);
}

} // namespace
