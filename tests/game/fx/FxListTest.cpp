// The effect list: update order, deletion of finished effects, drawing by
// parent, stopping scene hints and clearing.
#include "game/fx/FxList.h"

#include "game/fx/FxBaseClass.h"
#include "game/fx/FxSceneHint.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Writes what happens to it into a shared log; finishes at a chosen update.
struct Logged : FxBaseClass {
    // The kind passed to FxBaseClass is 99 for every logged effect; a finishAt of 0 means the
    // effect never reports finished.
    Logged(std::vector<std::string>& log, std::string tag, int finishAt)
        : FxBaseClass(99), mLog(log), mTag(std::move(tag)), mFinishAt(finishAt)
    {
    }
    // Logging the deletion lets each case check that the list deletes a finished effect, and when
    // it does so relative to the updates.
    ~Logged() override { mLog.push_back("delete " + mTag); }
    void Update() override
    {
        ++mUpdates;
        mLog.push_back("update " + mTag);
    }
    void Draw(Jorl::Graphics*) override { mLog.push_back("draw " + mTag); }
    // For example, finishAt 2 stays unfinished after the first update and is finished from the
    // second update on.
    bool IsFinished() override { return mFinishAt > 0 && mUpdates >= mFinishAt; }

    std::vector<std::string>& mLog;
    std::string mTag;
    int mFinishAt;
    int mUpdates = 0;
};

using Log = std::vector<std::string>;

struct Case {
    const char* what;
    // Each effect: tag, parent name, the update at which it finishes (0 never).
    std::vector<std::tuple<std::string, std::wstring, int>> effects;
    int updates;
    // What is asked after the updates.
    std::function<void(FxList&)> then;
    Log want;
    // The number of effects expected to be left in mEffects after the updates and the call in
    // then.
    size_t left;
};

TEST(FxListTest, UpdatesDeletesAndDrawsAsTheTableSays)
{
    // Trace of the second case: a finishes at 3, b at 1 and c at 2. In update 1, a and b are
    // updated, b is deleted, and c is still updated. In update 2, a and c are updated and c is
    // deleted. Only a is left, and it is drawn unparented.
    const std::vector<Case> cases = {
        {"finished on its first update: updated once, deleted, never drawn; its map entry stays empty",
         {{"a", L"door", 1}},
         1,
         [](FxList& list) {
             // The parent's key stays in mParents after its only effect is deleted, but its list
             // is empty.
             EXPECT_TRUE(list.mParents.at(L"door").empty());
             list.DrawForParent(nullptr, L"door");
             list.DrawUnparented(nullptr);
         },
         {"update a", "delete a"},
         0},
        {"the middle one of three goes; the one after it is still updated in the same step",
         {{"a", L"", 3}, {"b", L"", 1}, {"c", L"", 2}},
         2,
         [](FxList& list) { list.DrawUnparented(nullptr); },
         {"update a", "update b", "delete b", "update c", "update a", "update c", "delete c", "draw a"},
         1},
        {"two under one parent are drawn for it in order, never unparented",
         {{"a", L"door", 0}, {"b", L"", 0}, {"c", L"door", 0}},
         0,
         [](FxList& list) {
             list.DrawForParent(nullptr, L"door");
             // "window" was never used as a parent, so drawing for it logs nothing.
             list.DrawForParent(nullptr, L"window");
             list.DrawUnparented(nullptr);
         },
         {"draw a", "draw c", "draw b"},
         3},
        {"clear deletes each once, also those under a parent",
         {{"a", L"door", 0}, {"b", L"", 0}},
         0,
         [](FxList& list) {
             list.Clear();
             EXPECT_TRUE(list.mParents.empty());
         },
         {"delete a", "delete b"},
         0},
        {"stopping scene hints without any changes nothing",
         {{"a", L"", 0}},
         0,
         [](FxList& list) {
             list.StopSceneHints();
             list.Update();
         },
         {"update a"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        FxList list;
        // All effects are added in table order before any update, so the log order follows the
        // table order.
        for (const auto& [tag, parent, finishAt] : c.effects)
            list.Add(new Logged(log, tag, finishAt), parent);
        // finishAt is only unpacked here; each non-empty parent name must have an entry in
        // mParents.
        for (const auto& [tag, parent, finishAt] : c.effects) {
            (void)finishAt;
            if (!parent.empty()) {
                EXPECT_EQ(list.mParents.count(parent), 1u);
            }
        }
        for (int i = 0; i < c.updates; ++i)
            list.Update();
        c.then(list);
        EXPECT_EQ(log, c.want);
        // mEffects holds every live effect, parented or not, so its size counts survivors.
        EXPECT_EQ(list.mEffects.size(), c.left);
    }
}

TEST(FxListTest, AParentNameBecomesTheEffectsNameAndAStoppedSceneHintIsGoneAfterTheNextUpdate)
{
    FxList list;
    auto* hint = new FxSceneHint(0, 0, 10, 10);
    list.Add(hint, L"door");
    // A plain FxBaseClass of kind 1 that is never stopped, so it survives the hint.
    list.Add(new FxBaseClass(1), L"");
    EXPECT_EQ(hint->GetName(), L"door");
    EXPECT_TRUE(list.mEffects[1]->GetName().empty());
    list.Update();
    // StopSceneHints marks the hint stopped but does not delete it yet.
    list.StopSceneHints();
    EXPECT_TRUE(hint->mStopped);
    // The stopped hint now reports finished, so this update deletes it. The plain effect is left
    // at index 0, and the "door" entry is emptied.
    list.Update();
    ASSERT_EQ(list.mEffects.size(), 1u);
    EXPECT_EQ(list.mEffects[0]->mKind, 1);
    EXPECT_TRUE(list.mParents.at(L"door").empty());
}

} // namespace
