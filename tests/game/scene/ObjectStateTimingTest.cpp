// A state's values over its clock: interpolation, the animation frame, the
// wave, the end block's timing, and the object's clock around state changes.
#include "tests/game/scene/SceneFixture.h"

#include "game/audio/SoundBank.h"

#include <cmath>

namespace {

using SceneTest::SceneFixture;
using SceneTest::UpdateObjects;

// Gives every test a picture on disk; only the wave test points a state at it, as "data/t/square"
// with no extension.
class ObjectStateTimingTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // A 20 by 20 picture with the same value in every pixel.
        WritePicture("data/t/square.png", 20, 20, [](int, int) { return 0xFF808080u; });
    }
};

TEST_F(ObjectStateTimingTest, ValuesMoveOnceFromStartToFinalOverTheDuration)
{
    auto level = LoadScene("Move", R"(<level><object name="o"><state name="s" time="1000"
        s_pos="0,0" f_pos="100,50" s_rot="0" f_rot="90" s_scale="100,100" f_scale="300,100"
        s_color="0,0,0,0" f_color="255,255,255,255" s_clip="0,0,100,100" f_clip="50,50,50,150"/></object></level>)");
    SceneObject& o = *level->mObjects[0];
    // The state is updated in place, so this reference shows the current values after each
    // UpdateObjects.
    const ObjectState& s = *o.GetCurrentState();

    // The clock counts 0.01 per update in single precision: the duration
    // is over at the 101st update. Colours and clips step in whole units
    // truncated toward zero.
    struct Step {
        // Counts are added up row by row, so the rows are checked after 0, 25, 75, 101 and 401
        // updates.
        int updates; // since the previous row
        float x, y, rotation, scaleX;
        int channel;
        Jorl::Rect clip;
    };
    // Worked row two: at clock 0.25, x is 100×0.25 = 25 and scaleX is 1 + 2×0.25 = 1.5. The clip
    // width moves by (50−100)×0.25 = −12.5, which is cut to −12, giving 88. The height moves by
    // +12.5, cut to 12, giving 112. The channel is 255×0.25 = 63.75, which becomes 63.
    const Step steps[] = {
        {0, 0, 0, 0, 1, 0, {0, 0, 100, 100}},
        {25, 25, 12.5f, 22.5f, 1.5f, 63, {12, 12, 88, 112}},
        {50, 75, 37.5f, 67.5f, 2.5f, 191, {37, 37, 63, 137}},
        {26, 100, 50, 90, 3, 255, {50, 50, 50, 150}},
        // Held at the final values: nothing loops by itself.
        {300, 100, 50, 90, 3, 255, {50, 50, 50, 150}},
    };
    for (const Step& step : steps) {
        UpdateObjects(*level, step.updates);
        // A failure is labelled with the clock, which is what the rows are really keyed on.
        SCOPED_TRACE(o.mTimeInState);
        EXPECT_NEAR(s.mX, step.x, 1e-3);
        EXPECT_NEAR(s.mY, step.y, 1e-3);
        EXPECT_NEAR(s.mRotation, step.rotation, 1e-3);
        // Scales are near 1 to 3, so a tighter tolerance than the one used for positions is
        // enough.
        EXPECT_NEAR(s.mScaleX, step.scaleX, 1e-4);
        EXPECT_EQ(s.mColor.mRed, step.channel);
        EXPECT_EQ(s.mColor.mAlpha, step.channel);
        EXPECT_EQ(s.mClip, step.clip);
    }
}

TEST_F(ObjectStateTimingTest, AStartTimeOffsetsTheClockAndTheEndBlockRunsOnEveryUpdatePastTheDuration)
{
    auto level = LoadScene("Offset", R"(<level><object name="o" start_time="500">
        <state name="s" time="1000" s_pos="0,0" f_pos="100,0"><on_end/></state></object></level>)");
    SceneObject& o = *level->mObjects[0];
    const ObjectState& s = *o.GetCurrentState();
    // Activation shows the start values although the clock stands at 0.5.
    EXPECT_FLOAT_EQ(o.mTimeInState, 0.5f);
    // Activation sets the values but does not apply the offset clock until the first update.
    EXPECT_EQ(s.mX, 0.0f);
    UpdateObjects(*level, 1);
    // After one update the clock is 0.51, so x is 100×0.51 = 51.
    EXPECT_NEAR(s.mX, 51.0f, 1e-3);

    int firstRun = 0;
    // Stops at the first update whose end block has run. The cap of 60 keeps the loop short if it
    // never runs, leaving firstRun at 0.
    for (int update = 2; update <= 60 && !firstRun; ++update) {
        UpdateObjects(*level, 1);
        if (s.mOnEnd->mRunCount)
            firstRun = update;
    }
    // Half a second after the first update: the counted clock stands just
    // below 1.0 after the 50th.
    EXPECT_EQ(firstRun, 51);
    // Nine more updates bring the count to 10, so the end block runs on every update past the
    // duration and not just once.
    UpdateObjects(*level, 9);
    EXPECT_EQ(s.mOnEnd->mRunCount, 10);
}

TEST_F(ObjectStateTimingTest, AStateWithoutTimeShowsItsStartValuesAndEndsOnEveryUpdate)
{
    auto level = LoadScene("NoTime", R"(<level><object name="o">
        <state name="s" s_pos="10,20" f_pos="100,200"><on_end/></state></object></level>)");
    const ObjectState& s = *level->mObjects[0]->GetCurrentState();
    // With no time the duration is 0, so every update is already past it.
    UpdateObjects(*level, 3);
    EXPECT_EQ(s.mX, 10.0f);
    EXPECT_EQ(s.mY, 20.0f);
    EXPECT_EQ(s.mOnEnd->mRunCount, 3);
}

TEST_F(ObjectStateTimingTest, ANegativeClockRunsTheValuesBackwards)
{
    // start_time −1000 starts the clock at −1.0.
    auto level = LoadScene("Back", R"(<level><object name="o" start_time="-1000">
        <state name="s" time="1000" s_pos="100,0" f_pos="200,0"/></object></level>)");
    UpdateObjects(*level, 50);
    // After 50 updates the clock is −0.5, and 100 + (200−100)×(−0.5) = 50. Below zero the values
    // extrapolate instead of clamping to the start.
    EXPECT_NEAR(level->mObjects[0]->GetCurrentState()->mX, 50.0f, 1e-3);
}

TEST_F(ObjectStateTimingTest, TheAnimationRunsTheStripOncePerWholeAndShowsFrameZeroAtTheEnd)
{
    auto level = LoadScene("Anim", R"(<level><object name="o">
        <state name="s" time="3000" frames="10" s_anim="0" f_anim="300"/></object></level>)");
    const ObjectState& s = *level->mObjects[0]->GetCurrentState();
    // `at` is the total number of updates, and the loop applies only the difference since the
    // previous row.
    const struct {
        int at;
        int frame;
    } frames[] = {{0, 0}, {15, 1}, {95, 9}, {105, 0}, {155, 5}, {199, 9}, {255, 5}, {300, 9}, {301, 0}, {400, 0}};
    int done = 0;
    for (const auto& f : frames) {
        UpdateObjects(*level, f.at - done);
        done = f.at;
        EXPECT_EQ(s.DrawnFrame(), f.frame) << "at update " << f.at;
    }
}

TEST_F(ObjectStateTimingTest, AnAnimationPositionOfExactlyOneShowsTheLastFrame)
{
    auto level = LoadScene("Last", R"(<level><object name="o"><state name="s" frames="4" anim="100"/></object>
        <object name="p"><state name="s" frames="4" anim="-50"/></object></level>)");
    // anim 100 is position 1.0, which shows frame 3 of 4. −50 is −0.5, which shows frame 0.
    EXPECT_EQ(level->mObjects[0]->GetCurrentState()->DrawnFrame(), 3);
    EXPECT_EQ(level->mObjects[1]->GetCurrentState()->DrawnFrame(), 0);
}

TEST_F(ObjectStateTimingTest, TheWaveSwingsWithinHalfItsRangeAndDiesOutOverItsTime)
{
    auto level = LoadScene("Wave", R"(<level>
        <object name="left"><state name="s" img="data/t/square" pos="100,100" hotspot="10,10"
            wave_time="1000" wave_amount="4" wave_range="20" wave_sound="creak"/></object>
        <object name="right"><state name="s" img="data/t/square" pos="300,100" hotspot="10,10"
            wave_time="1000" wave_amount="4" wave_range="20"/></object></level>)");
    ObjectState& left = *level->mObjects[0]->GetCurrentState();
    ObjectState& right = *level->mObjects[1]->GetCurrentState();
    // The bank's history lists the sounds started while debugging is on.
    SoundBank* bank = SoundBank::GetInstance();
    // Clears the history so that only sounds from this test are counted.
    bank->Reset();
    mApp->mDebugKeysEnabled = true;
    auto played = [bank] {
        std::vector<std::wstring> names;
        for (const auto& entry : bank->mHistory)
            names.push_back(entry.text);
        return names;
    };

    left.MouseOver(95, 100);  // left of the pivot
    right.MouseOver(305, 100); // right of it: the swing is mirrored
    ASSERT_TRUE(left.mWaveRunning);
    ASSERT_TRUE(right.mWaveRunning);
    // Only the left state names a wave_sound, so the two hovers start a single sound.
    EXPECT_EQ(played(), std::vector<std::wstring>{L"creak"});

    float largest = 0;
    for (int update = 1; update <= 100; ++update) {
        UpdateObjects(*level, 1);
        const float m = float(update) * 0.01f;
        if (update == 30)
            left.MouseOver(95, 100); // hovering again changes nothing
        // The amplitude is half of wave_range (10), scaled down linearly by 1 − m. For example, at
        // update 37 (m = 0.37) the phase is near 1.5π, and the offset is close to −10×0.63.
        EXPECT_NEAR(left.mWaveOffset, std::sin(m * 4 * 3.1415f) * 10.0f * (1.0f - m), 1e-3) << update;
        // The right object's hover lies on the other side of its pivot, so its offset is the exact
        // negative of the left one's on every update.
        EXPECT_FLOAT_EQ(right.mWaveOffset, -left.mWaveOffset);
        EXPECT_LE(std::fabs(left.mWaveOffset), 10.0f * (1.0f - m) + 1e-4f);
        largest = std::max(largest, std::fabs(left.mWaveOffset));
    }
    // The first swing comes close to the full half-range, which rules out an offset that is always
    // near zero.
    EXPECT_GT(largest, 8.0f);
    // The second hover at update 30 did not play the sound again.
    EXPECT_EQ(played().size(), 1u);
    // Once past wave_time, the wave stops and its offset goes back to exactly 0.
    UpdateObjects(*level, 2);
    EXPECT_FALSE(left.mWaveRunning);
    EXPECT_EQ(left.mWaveOffset, 0.0f);
    // The offset of one update turns the next one's rotation.
    EXPECT_EQ(left.mRotation, 0.0f);
}

TEST_F(ObjectStateTimingTest, SwitchingStatesRestartsTheClockWithoutRunningBlocks)
{
    auto level = LoadScene("Switch", R"(<level><object name="o">
        <state name="a" time="1000" s_pos="0,0" f_pos="100,0"><on_enter/><on_leave/></state>
        <state name="b" time="1000" s_pos="500,0" f_pos="600,0"><on_enter/></state></object></level>)");
    SceneObject& o = *level->mObjects[0];
    // After 40 updates, state a's clock is 0.4.
    UpdateObjects(*level, 40);
    o.SetState(L"b");
    EXPECT_EQ(o.mCurrentState, 1);
    EXPECT_EQ(o.mTimeInState, 0.0f);
    // The start values of b are shown at once, with no update needed.
    EXPECT_EQ(o.GetCurrentState()->mX, 500.0f);
    UpdateObjects(*level, 40);
    // The same state again restarts it; an unknown name keeps state and clock.
    o.SetState(L"b");
    EXPECT_EQ(o.mTimeInState, 0.0f);
    EXPECT_EQ(o.GetCurrentState()->mX, 500.0f);
    UpdateObjects(*level, 10);
    o.SetState(L"nowhere");
    EXPECT_EQ(o.mCurrentState, 1);
    // The ten updates since the restart are kept, so the unknown name left the clock alone.
    EXPECT_NEAR(o.mTimeInState, 0.1f, 1e-5);
    // SetState runs neither the old state's on_leave nor the new state's on_enter.
    EXPECT_EQ(o.mStates[0]->mOnLeave->mRunCount, 0);
    EXPECT_EQ(o.mStates[1]->mOnEnter->mRunCount, 0);
}

TEST_F(ObjectStateTimingTest, NeedsSaving)
{
    // The first state with or without a time or an end block, after some
    // updates, from a start time, or after a switch.
    const struct {
        const char* object;
        int updates;
        const char* switchTo;
        // Expected result of NeedsSaving once the updates and the optional switch are done.
        bool needed;
    } cases[] = {
        {R"(<object name="o"><state name="a" time="1000"/></object>)", 0, nullptr, false},
        {R"(<object name="o"><state name="a" time="1000"/></object>)", 5, nullptr, true},
        {R"(<object name="o"><state name="a"><on_end/></state></object>)", 5, nullptr, true},
        {R"(<object name="o"><state name="a"/></object>)", 5, nullptr, false},
        {R"(<object name="o" start_time="300"><state name="a" time="1000"/></object>)", 0, nullptr, false},
        {R"(<object name="o"><state name="a"/><state name="b"/></object>)", 0, "b", true},
        {R"(<object name="o"><state name="a" time="1000"/><state name="b"/></object>)", 5, "a", false},
        {R"(<object name="o"/>)", 0, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        // Each row gets its own freshly loaded scene, so no clock or state carries over from one
        // row to the next.
        auto level = LoadScene("Save", std::string("<level>") + c.object + "</level>");
        SceneObject& o = *level->mObjects[0];
        UpdateObjects(*level, c.updates);
        if (c.switchTo)
            o.SetState(Jorl::StringToWString(c.switchTo));
        EXPECT_EQ(o.NeedsSaving(), c.needed);
    }
}

} // namespace
