// The sprite actions: when each finishes on the counted clock, what it
// writes into the sprite, and how the composites chain, repeat and run
// their actions side by side.
#include "SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The update on which the action first reports done: 0 when it is done
// before its first update, -1 when it is not done after `limit` updates.
int UpdatesUntilDone(ExtSprite_Action* action, ExtSprite& sprite, int limit = 2000)
{
    // Checked before any update so an action that is already done, such as a zero duration or an
    // empty composite, gives 0 rather than 1.
    if (action->IsDone())
        return 0;
    for (int update = 1; update <= limit; ++update) {
        action->Update(&sprite);
        if (action->IsDone())
            return update;
    }
    // The limit of 2000 lies far above the longest finite case, 152, so -1 only marks the repeats
    // that never end.
    return -1;
}

// Adds the actions in list order and hands back the same pointer, so nested composites can be
// built in one expression; the composite deletes them along with itself.
template <typename Composite>
Composite* Of(Composite* composite, std::initializer_list<ExtSprite_Action*> actions)
{
    for (ExtSprite_Action* action : actions)
        composite->AddAction(action);
    return composite;
}

// make builds a fresh action for each run so no case sees another's clock; doneOnUpdate is the
// value UpdatesUntilDone should return.
struct TimingCase {
    const char* name;
    std::function<ExtSprite_Action*()> make;
    int doneOnUpdate;
};

TEST(ActionTest, EachActionFinishesOnItsCountedUpdate)
{
    // Each update adds 0.01 to the clock: 0.25 ends on update 25, but 0.5 and 1.0 need one more,
    // 51 and 101, because the sum of hundredths lands a hair below them. Repeat(n) runs its list n
    // + 1 times, so Repeat(2) of a 25-update wait ends on 75.
    const TimingCase cases[] = {
        {"move 0.25", [] { return new ExtSprite_Action_MoveTo(5, 5, 0.25f); }, 25},
        {"move 0.5", [] { return new ExtSprite_Action_MoveTo(5, 5, 0.5f); }, 51},
        {"move 1.0", [] { return new ExtSprite_Action_MoveTo(5, 5, 1.0f); }, 101},
        {"anim 0.5", [] { return new ExtSprite_Action_AnimTo(0.99f, 0.5f); }, 51},
        {"colour 0.5", [] { return new ExtSprite_Action_ColorTo(0, 0, 0, 0.5f); }, 51},
        {"fade 0.5", [] { return new ExtSprite_Action_FadeTo(0, 0.5f); }, 51},
        {"rotate 0.5", [] { return new ExtSprite_Action_RotateTo(90, 0.5f); }, 51},
        {"scale 0.5", [] { return new ExtSprite_Action_ScaleTo(2, 2, 0.5f); }, 51},
        {"wait 0.25", [] { return new ExtSprite_Action_Wait(0.25f); }, 25},
        {"wait 0.5", [] { return new ExtSprite_Action_Wait(0.5f); }, 51},
        {"wait 1.0", [] { return new ExtSprite_Action_Wait(1.0f); }, 101},
        {"move 0", [] { return new ExtSprite_Action_MoveTo(5, 5, 0); }, 0},
        {"fade 0", [] { return new ExtSprite_Action_FadeTo(0, 0); }, 0},
        {"wait 0", [] { return new ExtSprite_Action_Wait(0); }, 0},
        {"empty sequence", [] { return new ExtSprite_Action_Sequence(); }, 0},
        {"empty spawn", [] { return new ExtSprite_Action_Spawn(); }, 0},
        {"sequence of two moves 0.5",
         [] {
             // The second move starts on the update after the first ends, so 51 + 51 = 102 with no
             // shared update.
             return Of(new ExtSprite_Action_Sequence(), {new ExtSprite_Action_MoveTo(100, 0, 0.5f),
                                                         new ExtSprite_Action_MoveTo(100, 100, 0.5f)});
         },
         102},
        {"repeat 1 of wait 0.5",
         [] { return Of(new ExtSprite_Action_Repeat(1), {new ExtSprite_Action_Wait(0.5f)}); }, 102},
        {"repeat 2 of wait 0.25",
         [] { return Of(new ExtSprite_Action_Repeat(2), {new ExtSprite_Action_Wait(0.25f)}); }, 75},
        {"repeat 1 of two waits",
         [] {
             // Both waits run on each of the two passes: (25 + 51) x 2 = 152.
             return Of(new ExtSprite_Action_Repeat(1),
                       {new ExtSprite_Action_Wait(0.25f), new ExtSprite_Action_Wait(0.5f)});
         },
         152},
        {"repeat 0 never ends",
         [] { return Of(new ExtSprite_Action_Repeat(0), {new ExtSprite_Action_Wait(0.05f)}); }, -1},
        {"repeat -1 never ends",
         [] { return Of(new ExtSprite_Action_Repeat(-1), {new ExtSprite_Action_Wait(0.05f)}); }, -1},
        // A move keeps the base's empty reset: its second pass is one
        // update that writes the target again.
        {"repeat 1 of move 0.02",
         [] { return Of(new ExtSprite_Action_Repeat(1), {new ExtSprite_Action_MoveTo(9, 9, 0.02f)}); }, 3},
        {"spawn ends with its longest",
         [] {
             return Of(new ExtSprite_Action_Spawn(),
                       {new ExtSprite_Action_Wait(0.25f), new ExtSprite_Action_Wait(0.5f)});
         },
         51},
        {"sequence in spawn",
         [] {
             // The inner sequence takes 25 + 25 = 50 updates and outlasts the 0.1 wait beside it,
             // so the spawn ends on 50.
             return Of(new ExtSprite_Action_Spawn(),
                       {Of(new ExtSprite_Action_Sequence(),
                           {new ExtSprite_Action_Wait(0.25f), new ExtSprite_Action_Wait(0.25f)}),
                        new ExtSprite_Action_Wait(0.1f)});
         },
         50},
    };
    for (const TimingCase& c : cases) {
        ExtSprite sprite;
        std::unique_ptr<ExtSprite_Action> action(c.make());
        EXPECT_EQ(UpdatesUntilDone(action.get(), sprite), c.doneOnUpdate) << c.name;
    }
}

TEST(ActionTest, TheClockIsASinglePrecisionSumOfHundredths)
{
    ExtSprite sprite;
    ExtSprite_Action_MoveTo move(100, 0, 0.5f);
    for (int i = 0; i < 50; ++i)
        move.Update(&sprite);
    // Fifty float additions of 0.01 give 0.4999998, not 0.5, so the move is not yet done and x is
    // just under 100.
    EXPECT_FLOAT_EQ(move.mTime, 0.4999998f);
    EXPECT_LT(sprite.mX, 100.0f) << "the 50th step falls a hair short";
    EXPECT_GT(sprite.mX, 99.99f);
    EXPECT_FALSE(move.IsDone());
    // The 51st update passes the duration and the move writes its target itself, so x is exactly
    // 100 with no rounding left.
    move.Update(&sprite);
    EXPECT_EQ(sprite.mX, 100.0f);
    EXPECT_TRUE(move.IsDone());
}

TEST(ActionTest, ADurationOfZeroWritesItsTargetOnItsFirstUpdate)
{
    ExtSprite sprite;
    sprite.mColor = Jorl::Color(10, 20, 30, 40);
    // Colour and fade targets are fractions of 255: 1.0 becomes 255 and 0.5 becomes 127, 127.5
    // truncated; the sprite's alpha, 40, is not among the colour targets.
    ExtSprite_Action_ColorTo colour(1.0f, 0.5f, 0.0f, 0);
    ExtSprite_Action_FadeTo fade(0.5f, 0);
    ExtSprite_Action_ScaleTo scale(2, 3, 0);
    ExtSprite_Action_RotateTo rotate(45, 0);
    colour.Update(&sprite);
    EXPECT_EQ(sprite.mColor, Jorl::Color(255, 127, 0, 40)) << "alpha is left alone";
    fade.Update(&sprite);
    EXPECT_EQ(sprite.mColor.mAlpha, 127);
    scale.Update(&sprite);
    rotate.Update(&sprite);
    EXPECT_EQ(sprite.mScaleX, 2.0f);
    EXPECT_EQ(sprite.mScaleY, 3.0f);
    EXPECT_EQ(sprite.mRotation, 45.0f);
}

TEST(ActionTest, TimedActionsStartFromWhereTheSpriteStandsOnTheirFirstUpdate)
{
    ExtSprite sprite;
    sprite.mColor = Jorl::Color(255, 255, 255, 255);
    sprite.mScaleX = 1;
    sprite.mRotation = 10;
    ExtSprite_Action_FadeTo fade(0, 0.02f);
    ExtSprite_Action_RotateTo rotate(30, 0.02f);
    ExtSprite_Action_ScaleTo scale(3, 1, 0.02f);
    sprite.mColor.mAlpha = 51; // changed after construction, before the first update
    fade.Update(&sprite);
    rotate.Update(&sprite);
    scale.Update(&sprite);
    // Each action is half way after one of its two 0.01 updates, measured from the values found
    // then: alpha 51 to 0 gives 25.5, truncated to 25; rotation 10 to 30 gives 20; scale 1 to 3
    // gives 2.
    EXPECT_EQ(sprite.mColor.mAlpha, 25);
    EXPECT_FLOAT_EQ(sprite.mRotation, 20.0f);
    EXPECT_FLOAT_EQ(sprite.mScaleX, 2.0f);
}

TEST(ActionTest, ASequenceOfMovesChainsWithoutAGap)
{
    ExtSprite sprite;
    ExtSprite_Action_Sequence sequence;
    sequence.AddAction(new ExtSprite_Action_MoveTo(100, 0, 0.5f));
    sequence.AddAction(new ExtSprite_Action_MoveTo(100, 100, 0.5f));
    for (int i = 0; i < 51; ++i)
        sequence.Update(&sprite);
    EXPECT_EQ(sprite.mX, 100.0f);
    EXPECT_EQ(sprite.mY, 0.0f);
    // After 51 updates the first move is done and the sequence points at the second, index 1,
    // which has not yet run.
    EXPECT_EQ(sequence.mCurrent, 1);
    sequence.Update(&sprite); // the 52nd: the second move starts at (100, 0)
    EXPECT_EQ(sprite.mX, 100.0f);
    // One 0.01 step of 0.5 is 2% of the way from y 0 to y 100, so y = 2.
    EXPECT_FLOAT_EQ(sprite.mY, 2.0f);
    // Runs the second move's remaining 50 updates, ending on the 102nd.
    for (int i = 52; i < 102; ++i)
        sequence.Update(&sprite);
    EXPECT_TRUE(sequence.IsDone());
    EXPECT_EQ(sprite.mY, 100.0f);
}

TEST(ActionTest, AnimationCountsInFractionsOfTheStrip)
{
    struct Case {
        int cells;
        int startCell;
        float target;
        float duration;
        int updates;
        int cell;
    };
    // The cell is the strip fraction times the cell count, truncated and wrapped: 0.99 x 4 = 3.96
    // gives cell 3, 1.0 x 4 = 4 wraps to 0, and 13 updates of 0.5 are 0.26 of the way to 2.0,
    // fraction 0.52, which gives 2.08, cell 2.
    const Case cases[] = {
        {4, 0, 1.0f, 0.5f, 51, 0},  // exactly 1.0 wraps to the first cell
        {4, 0, 0.99f, 0.5f, 51, 3}, // 0.99 stops on the last
        {4, 0, 1.0f, 0.5f, 25, 2},  // half way: half the strip
        {4, 0, 2.0f, 0.5f, 13, 2},  // 0.52: a target above 1 runs through the strip again
        {4, 2, 0.0f, 0.02f, 1, 1},  // starts from cell 2 of 4 (0.5): half way is 0.25
        {1, 0, 0.99f, 0.5f, 51, 0}, // one cell always shows cell 0
        {0, 3, 0.99f, 0.5f, 51, 0}, // no cells counts as one
    };
    for (const Case& c : cases) {
        ExtSprite sprite;
        sprite.mCells = c.cells;
        sprite.mCell = c.startCell;
        ExtSprite_Action_AnimTo anim(c.target, c.duration);
        for (int i = 0; i < c.updates; ++i)
            anim.Update(&sprite);
        EXPECT_EQ(sprite.mCell, c.cell) << c.cells << " cells from " << c.startCell << ", target " << c.target
                                        << ", " << c.updates << " updates";
    }
}

TEST(ActionTest, ARepeatResetsEachActionAsItFinishesSoItsNextTurnStartsAfresh)
{
    ExtSprite sprite;
    // A count of 0 repeats without end, so the test can watch a second pass.
    ExtSprite_Action_Repeat repeat(0);
    repeat.AddAction(new ExtSprite_Action_RotateTo(90, 0.02f));
    repeat.Update(&sprite);
    EXPECT_FLOAT_EQ(sprite.mRotation, 45.0f);
    repeat.Update(&sprite);
    EXPECT_FLOAT_EQ(sprite.mRotation, 90.0f);
    EXPECT_EQ(repeat.mPasses, 1);
    // Set between passes: the reset rotation captures whatever it finds on its next first update.
    sprite.mRotation = 30;
    repeat.Update(&sprite);
    EXPECT_FLOAT_EQ(sprite.mRotation, 60.0f) << "the second pass captured 30 as its start";
}

TEST(ActionTest, AResetSequenceRestartsItsResettableActions)
{
    ExtSprite sprite;
    ExtSprite_Action_Sequence sequence;
    sequence.AddAction(new ExtSprite_Action_FadeTo(0, 0.02f));
    sequence.AddAction(new ExtSprite_Action_Wait(0.01f));
    // Two updates for the 0.02 fade, then one for the 0.01 wait.
    EXPECT_EQ(UpdatesUntilDone(&sequence, sprite), 3);
    EXPECT_EQ(sprite.mColor.mAlpha, 0);
    // Reset puts the sequence back at its first action, so it reports not done again.
    sequence.Reset();
    EXPECT_FALSE(sequence.IsDone());
    sprite.mColor.mAlpha = 255;
    sequence.Update(&sprite);
    // The restarted fade takes 255, found on this update, as its start and is half way: 127.5,
    // truncated.
    EXPECT_EQ(sprite.mColor.mAlpha, 127);
    // Only the fade's second update and the wait remain.
    EXPECT_EQ(UpdatesUntilDone(&sequence, sprite), 2);
}

TEST(ActionTest, ASpawnRunsItsActionsSideBySideAndKeepsUpdatingFinishedOnes)
{
    ExtSprite sprite;
    ExtSprite_Action_Spawn spawn;
    EXPECT_TRUE(spawn.IsDone());
    spawn.AddAction(new ExtSprite_Action_MoveTo(10, 0, 0.01f));
    EXPECT_FALSE(spawn.IsDone());
    spawn.AddAction(new ExtSprite_Action_FadeTo(0, 0.03f));
    // One update steps both actions: the 0.01 move finishes and the 0.03 fade is a third of the
    // way.
    spawn.Update(&sprite);
    EXPECT_EQ(sprite.mX, 10.0f);
    EXPECT_EQ(sprite.mColor.mAlpha, 169) << "255 x 0.6666 truncated";
    EXPECT_FALSE(spawn.IsDone());
    // Moving the sprite away shows the finished move is still updated, not dropped.
    sprite.mX = 0;
    spawn.Update(&sprite);
    EXPECT_EQ(sprite.mX, 10.0f) << "the finished move still writes its target";
    spawn.Update(&sprite);
    EXPECT_TRUE(spawn.IsDone());
    EXPECT_EQ(sprite.mColor.mAlpha, 0);

    // Adding clears the flag until an update finds every action done again.
    spawn.AddAction(new ExtSprite_Action_Wait(0));
    EXPECT_FALSE(spawn.IsDone());
    spawn.Update(&sprite);
    EXPECT_TRUE(spawn.IsDone());
}

TEST(ActionTest, ANullSpriteLeavesEveryActionWhereItWas)
{
    std::unique_ptr<ExtSprite_Action> actions[] = {
        std::make_unique<ExtSprite_Action_MoveTo>(1, 1, 0.01f),
        std::make_unique<ExtSprite_Action_AnimTo>(1, 0.01f),
        std::make_unique<ExtSprite_Action_ColorTo>(1, 1, 1, 0.01f),
        std::make_unique<ExtSprite_Action_FadeTo>(1, 0.01f),
        std::make_unique<ExtSprite_Action_RotateTo>(1, 0.01f),
        std::make_unique<ExtSprite_Action_ScaleTo>(1, 1, 0.01f),
        std::make_unique<ExtSprite_Action_Wait>(0.01f),
        std::unique_ptr<ExtSprite_Action>(Of(new ExtSprite_Action_Sequence(), {new ExtSprite_Action_Wait(0.01f)})),
        std::unique_ptr<ExtSprite_Action>(Of(new ExtSprite_Action_Repeat(1), {new ExtSprite_Action_Wait(0.01f)})),
    };
    for (auto& action : actions) {
        // Without a sprite the update does not advance the clock: a 0.01 duration, which one
        // update would otherwise finish, stays not done.
        action->Update(nullptr);
        EXPECT_FALSE(action->IsDone());
    }
    // A Wait(0) is done before any update, yet the spawn only raises its flag on an update with a
    // sprite, so it stays not done.
    ExtSprite_Action_Spawn spawn;
    spawn.AddAction(new ExtSprite_Action_Wait(0));
    spawn.Update(nullptr);
    EXPECT_FALSE(spawn.IsDone());
}

TEST(ActionTest, AFinishedMoveHoldsItsSpriteUntilItIsCleared)
{
    ExtSprite sprite;
    sprite.SetAction(new ExtSprite_Action_MoveTo(50, 60, 0));
    sprite.Update();
    EXPECT_EQ(sprite.mX, 50.0f);
    sprite.mX = 5;
    // The finished action stays installed and writes its target again on each update.
    sprite.Update();
    EXPECT_EQ(sprite.mX, 50.0f);
    sprite.mX = 5;
    sprite.mActionPaused = true;
    sprite.Update();
    EXPECT_EQ(sprite.mX, 5.0f) << "a paused action is left alone";
    sprite.mActionPaused = false;
    // ClearAction leaves mAction null, so later updates leave x where it was put.
    sprite.ClearAction();
    EXPECT_EQ(sprite.mAction, nullptr);
    sprite.Update();
    EXPECT_EQ(sprite.mX, 5.0f);
}

} // namespace
