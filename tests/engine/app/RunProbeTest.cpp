// The end-to-end tests' probe: its items as written in the variable, the
// game's pairs in the state line, input aimed at a named object's centre,
// the fixed seeds, and the steady clock that waits out loading threads.
#include "TestApp.h"

#include "engine/app/RunProbe.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Format.h"
#include "engine/util/MersenneTwister.h"
#include "engine/widget/WidgetManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace Jorl {
namespace {

using Testing::InputWidget;
using Testing::ScopedHomes;
using Testing::TestApp;

TEST(RunProbeParseTest, ItemsAreReadAndMalformedOnesDropped)
{
    std::unique_ptr<RunProbe> probe = RunProbe::Parse(
        "every=25;post=60,512,0,9830600;click=70,menu.start;move=71,GoTo_L02;drag=80,gamemenu.music,-60,3;"
        "check=90,after-splash;frames=/tmp/some folder;seed=1234;steady;loaded;wait=100,18000;where=menu.options;tally=100;"
        "holdloading;seed=300,9;slow=50;redraw=40;memory=500;nudge=1200,20,337;pointer;stop=140;"
        // Malformed: no name, no update, a name-less check, offsets missing,
        // an unknown item, a negative seed, waits without a length, of none
        // or with more after it, a where without a name, a tally of none,
        // slow frames of none or with more after it, a redraw check of none,
        // memory lines of none or with more after it, nudges of none, without
        // a gap or with more after it, stops at no update, at two or below 0.
        "click=72,;click=menu.quit;check=91;drag=81,knob,5;jump=3,x;seed=-1;wait=5;wait=5,0;wait=5,10x;where=;tally=0;"
        "slow=0;slow=5,6;redraw=0;memory=0;memory=5,6;nudge=5,0,10;nudge=5,3;nudge=5,3,10,1;stop=;stop=5,6;stop=-2;"
        // A drag with an offset left alone or a trailing comma; a reseed
        // with more after it.
        "drag=82,knob,5,6,7;drag=83,knob,5,6,;seed=4,5,6");
    EXPECT_EQ(probe->mEvery, 25);
    EXPECT_EQ(probe->mStops, std::vector<int>{140});
    EXPECT_EQ(probe->mTally, 100);
    EXPECT_EQ(probe->mSlowFrameMilliseconds, 50);
    EXPECT_EQ(probe->mRedrawEvery, 40);
    EXPECT_EQ(probe->mMemoryEvery, 500);
    EXPECT_TRUE(probe->mHoldLoading);
    EXPECT_TRUE(probe->mReportPointer);
    EXPECT_EQ(probe->mNudge.mAfter, 1200);
    EXPECT_EQ(probe->mNudge.mCount, 20);
    EXPECT_EQ(probe->mNudge.mMilliseconds, 337);
    ASSERT_EQ(probe->mPosts.size(), 1u);
    EXPECT_EQ(probe->mPosts[0].mLParam, 9830600);
    ASSERT_EQ(probe->mAims.size(), 5u);
    EXPECT_EQ(probe->mAims[0].mName, "menu.start");
    EXPECT_EQ(probe->mAims[0].mKind, RunProbe::Pointer::Click);
    EXPECT_EQ(probe->mAims[0].mUpdate, 70);
    EXPECT_EQ(probe->mAims[1].mKind, RunProbe::Pointer::Move);
    EXPECT_EQ(probe->mAims[1].mName, "GoTo_L02");
    // A drag is a press, a move and a release on three updates.
    EXPECT_EQ(probe->mAims[2].mKind, RunProbe::Pointer::DragDown);
    EXPECT_EQ(probe->mAims[2].mName, "gamemenu.music");
    EXPECT_EQ(probe->mAims[3].mKind, RunProbe::Pointer::DragMove);
    EXPECT_EQ(probe->mAims[3].mUpdate, 81);
    EXPECT_EQ(probe->mAims[3].mDX, -60);
    EXPECT_EQ(probe->mAims[3].mDY, 3);
    EXPECT_EQ(probe->mAims[4].mKind, RunProbe::Pointer::DragUp);
    EXPECT_EQ(probe->mAims[4].mUpdate, 82);
    ASSERT_EQ(probe->mChecks.size(), 1u);
    EXPECT_EQ(probe->mChecks[0].mLabel, "after-splash");
    EXPECT_EQ(probe->mFramesFolder, "/tmp/some folder");
    EXPECT_TRUE(probe->mSeeded);
    EXPECT_EQ(probe->mSeed, 1234u);
    EXPECT_TRUE(probe->mSteady);
    EXPECT_TRUE(probe->mReportLoaded);
    ASSERT_EQ(probe->mWaits.size(), 1u);
    EXPECT_EQ(probe->mWaits[0].mAfter, 100);
    EXPECT_EQ(probe->mWaits[0].mUpdates, 18000);
    EXPECT_EQ(probe->mWhere, std::vector<std::string>{"menu.options"});
    ASSERT_EQ(probe->mReseeds.size(), 1u);
    EXPECT_EQ(probe->mReseeds[0].mAfter, 300);
    EXPECT_EQ(probe->mReseeds[0].mSeed, 9u);

    std::unique_ptr<RunProbe> plain = RunProbe::Parse("every=10");
    EXPECT_FALSE(plain->mSeeded);
    EXPECT_EQ(plain->mTally, 0);
    EXPECT_EQ(plain->mSlowFrameMilliseconds, 0);
    EXPECT_EQ(plain->mRedrawEvery, 0);
    EXPECT_FALSE(plain->mHoldLoading);
    EXPECT_FALSE(plain->mReportPointer);
    EXPECT_LT(plain->mNudge.mAfter, 0);
    EXPECT_FALSE(plain->mSteady);
    EXPECT_TRUE(plain->mAims.empty());
}

// A game with one object, "box", at 100,200 and 40 x 20.
class BoxGame : public RunProbeGame {
public:
    std::string Describe() override { return " box=" + std::to_string(mDescribed++); }
    bool FindObject(const std::string& name, Rect& bounds) override
    {
        if (name != "box")
            return false;
        bounds = Rect(100, 200, 40, 20);
        return true;
    }
    int mDescribed = 0;
};

class RunProbeAppTest : public testing::Test {
protected:
    RunProbeAppTest()
    {
        mApp.Init();
        mApp.mLoadingCompleted = true;
        mApp.mWidgetManager->AddWidget(&mWidget);
        mApp.mWidgetManager->SetFocus(&mWidget);
        mApp.mRunProbeGame = std::make_unique<BoxGame>();
        mApp.GetBackend().ShowWindow(mApp.mMainWindow, Platform::ShowCommand::Show);
        Pump();
        mApp.mInMainLoop = true;
        mWidget.mEvents.clear();
    }
    // The window system's messages through the window procedure, and the
    // input it queued.
    void Pump()
    {
        Platform::Message message;
        while (mApp.GetBackend().PeekMessage(message))
            mApp.GetBackend().DispatchMessage(message);
        mApp.ProcessDeferredMessages(false);
    }
    ~RunProbeAppTest() override
    {
        mApp.mWidgetManager->RemoveWidget(&mWidget);
        mApp.mRunProbe.reset();
    }

    // Runs update after update, each followed by the window messages it
    // posted, until the update count reaches `count`.
    void RunTo(int count)
    {
        while (mApp.mUpdateCount < count) {
            mApp.UpdateFrame();
            Pump();
        }
    }

    ScopedHomes mHomes;
    TestApp mApp;
    InputWidget mWidget;
};

TEST_F(RunProbeAppTest, TheStateLineEndsWithTheGamesPairs)
{
    const std::string line = RunProbe::DescribeState(mApp);
    EXPECT_NE(line.find(" loaded=1 screen="), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 6), " box=0") << line;
    mApp.mRunProbeGame.reset();
    EXPECT_EQ(RunProbe::DescribeState(mApp).find(" box="), std::string::npos);
}

TEST_F(RunProbeAppTest, AClickAndADragGoToTheNamedObjectsCentre)
{
    // The presses and releases the widget saw (the manager adds moves of
    // its own around them).
    auto buttons = [&] {
        std::vector<std::string> seen;
        for (const std::string& event : mWidget.mEvents)
            if (event.rfind("press", 0) == 0 || event.rfind("release", 0) == 0)
                seen.push_back(event);
        mWidget.mEvents.clear();
        return seen;
    };
    mApp.mRunProbe = RunProbe::Parse("click=2,box;click=3,nothing;drag=5,box,-30,4");
    RunTo(4);
    EXPECT_EQ(buttons(), (std::vector<std::string>{"press 1 120,210", "release 1 120,210"}))
        << "an object that does not show is not clicked";
    RunTo(5);
    EXPECT_EQ(buttons(), (std::vector<std::string>{"press 1 120,210"}));
    RunTo(6);
    EXPECT_EQ(mWidget.Last(), "drag 90,214");
    RunTo(9);
    EXPECT_EQ(buttons(), (std::vector<std::string>{"release 1 90,214"}));
}

// A carried drag: one press, a move to each offset from the centre on
// successive updates, the release at the last one.
TEST_F(RunProbeAppTest, ADragThroughSeveralPointsMovesOnceAnUpdate)
{
    mApp.mRunProbe = RunProbe::Parse("drag=3,box,58,0,116,0,116,-57");
    RunTo(2);
    mWidget.mEvents.clear();
    std::vector<std::string> seen;
    for (int update = 3; update <= 7; ++update) {
        RunTo(update);
        // The manager's own move to where the button comes up left out.
        for (const std::string& event : mWidget.mEvents)
            if ((event.rfind("drag", 0) == 0 && (seen.empty() || seen.back().find(event.substr(5)) == std::string::npos)) ||
                event.rfind("press", 0) == 0 || event.rfind("release", 0) == 0)
                seen.push_back(std::to_string(update) + " " + event);
        mWidget.mEvents.clear();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"3 press 1 120,210", "4 drag 178,210", "5 drag 236,210",
                                              "6 drag 236,153", "7 release 1 236,153"}));
}

// Nudges come from a thread of their own, as the window system's input
// does; the update that first sees each says so, after the nudge's line.
TEST_F(RunProbeAppTest, NudgesComeFromOutsideTheLoopAndTheUpdateSeeingThemSaysSo)
{
    std::mutex mutex;
    std::string log;
    SetDebugSink([&](const std::string& text) {
        std::lock_guard<std::mutex> hold(mutex);
        log += text;
    });
    auto logged = [&] {
        std::lock_guard<std::mutex> hold(mutex);
        return log;
    };
    mApp.mRunProbe = RunProbe::Parse("nudge=2,2,1;pointer");
    for (int guard = 0; logged().find(" 504,384 ") == std::string::npos && guard < 100000; ++guard) {
        RunTo(mApp.mUpdateCount + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string text = logged();
    SetDebugSink({});
    // The first move may be passed over by the second before an update
    // sees it; the last one is always seen, after it was posted.
    const size_t first = text.find("PROBE nudge 1 ");
    const size_t second = text.find("PROBE nudge 2 ");
    const size_t seenSecond = text.find(" 504,384 ");
    ASSERT_NE(seenSecond, std::string::npos) << text;
    EXPECT_LT(first, second) << text;
    EXPECT_LT(second, seenSecond) << text;
    EXPECT_LT(first, text.find("PROBE pointer ")) << text;
    const size_t line = text.rfind('\n', seenSecond) + 1;
    EXPECT_EQ(text.compare(line, 14, "PROBE pointer "), 0) << text;
}

TEST_F(RunProbeAppTest, AnAimedClickIsNotSentWhileADemoPlays)
{
    mApp.mRunProbe = RunProbe::Parse("click=1,box");
    mApp.mDemo.mPlaying = true;
    mApp.UpdateFrame();
    mApp.mDemo.mPlaying = false;
    Pump();
    EXPECT_TRUE(mWidget.mEvents.empty());
}

TEST_F(RunProbeAppTest, TheSeedFixesBothGeneratorsAndIsKeptForARecording)
{
    std::unique_ptr<RunProbe> probe = RunProbe::Parse("seed=77");
    probe->Start(mApp);
    EXPECT_EQ(mApp.mRandomSeed, 77);
    const uint32_t first = GlobalRandom().Next();
    const int firstRand = std::rand();
    SeedRandom(1);
    std::srand(1);
    probe->Start(mApp);
    EXPECT_EQ(GlobalRandom().Next(), first);
    EXPECT_EQ(std::rand(), firstRand);
}

// Reseeded after its update, while a demo plays too: both generators go on
// from the seed, the recording's seed stays the run's.
TEST_F(RunProbeAppTest, ASeedAtAnUpdateRestartsBothGenerators)
{
    SeedRandom(41);
    std::srand(41);
    const uint32_t first = GlobalRandom().Next();
    const int firstRand = std::rand();
    mApp.mRunProbe = RunProbe::Parse("seed=77;seed=5,41");
    mApp.mRunProbe->Start(mApp);
    mApp.mDemo.mPlaying = true;
    RunTo(4);
    const uint32_t before = GlobalRandom().Next();
    RunTo(5);
    mApp.mDemo.mPlaying = false;
    EXPECT_NE(before, first);
    EXPECT_EQ(GlobalRandom().Next(), first);
    EXPECT_EQ(std::rand(), firstRand);
    EXPECT_EQ(mApp.mRandomSeed, 77);
}

TEST_F(RunProbeAppTest, TheSteadyClockIsVirtualForTheProbesLife)
{
    {
        std::unique_ptr<RunProbe> probe = RunProbe::Parse("steady");
        probe->Start(mApp);
        EXPECT_TRUE(Platform::CurrentClock().IsVirtual());
        const uint32_t before = Platform::GetTickCount();
        Platform::Sleep(5000);
        EXPECT_EQ(Platform::GetTickCount() - before, 5000u) << "a wait takes no real time";
    }
    EXPECT_FALSE(Platform::CurrentClock().IsVirtual());
}

// On the steady clock a wait's updates go on undrawn, at the pace the
// draws would have set, and the draws come back once it is over.
TEST_F(RunProbeAppTest, AWaitRunsItsUpdatesWithoutDrawing)
{
    mApp.mRunProbe = RunProbe::Parse("steady;wait=20,300");
    mApp.mRunProbe->Start(mApp);
    auto runTo = [&](int count) {
        for (int steps = 0; mApp.mUpdateCount < count && steps < 100000; ++steps)
            mApp.LoopStep(nullptr);
    };
    runTo(20);
    const int drawsBefore = mApp.mDrawCount;
    const uint32_t start = Platform::GetTickCount();
    runTo(319);
    // A frame is presented at least once a second: three seconds passed
    // without one.
    const int elapsed = int(Platform::GetTickCount() - start);
    EXPECT_GE(elapsed, 2990);
    EXPECT_LT(elapsed, 4000);
    EXPECT_EQ(mApp.mDrawCount, drawsBefore) << "none during the wait";
    runTo(450);
    EXPECT_GT(mApp.mDrawCount, drawsBefore);
    mApp.mRunProbe.reset();
}

TEST_F(RunProbeAppTest, ASteadyRunWaitsForTheLoadingThreadBeforeTheNextUpdate)
{
    mApp.mRunProbe = RunProbe::Parse("steady");
    mApp.mRunProbe->Start(mApp);
    mApp.mLoadingWork = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
    mApp.mLoadingCompleted = false;
    mApp.StartLoadingThread();
    mApp.UpdateFrame();
    EXPECT_TRUE(mApp.mLoadingDone.load());
    mApp.TryUpdateFrame();
    EXPECT_TRUE(mApp.mLoadingCompleted.load()) << "the update after it completes the loading";
    mApp.WaitForLoadingThread();
    mApp.mRunProbe.reset();
}

// The whole canvas filled, a picture over it; dirty at every update.
class PictureScreen : public Widget {
public:
    MemoryImage mPicture;
    PictureScreen()
    {
        SetPicture(0xFF3060A0u);
        Resize(0, 0, 1024, 768);
    }
    void SetPicture(uint32_t colour)
    {
        const std::vector<uint32_t> pixels(16 * 16, colour);
        mPicture.AssignPixels(pixels.data(), 16, 16, true);
    }
    void Draw(Graphics* g) override
    {
        g->SetColor(Color(20, 40, 60));
        g->FillRect(0, 0, mWidth, mHeight);
        g->DrawImage(&mPicture, 10, 20);
    }
};

// Every frame shown but one drawn whole is drawn again whole and compared:
// a frame that repeats the last passes, and so does one drawn where it
// changed; a picture changed behind the recorder's back (its content stamp
// kept) leaves the frame shown stale, which the check reports with the
// frame and the first pixel apart.
TEST_F(RunProbeAppTest, TheRedrawCheckFindsAFrameThatIsNotTheFrameDrawnWhole)
{
    PictureScreen screen;
    mApp.mWidgetManager->AddWidget(&screen);
    std::string log;
    SetDebugSink([&](const std::string& text) { log += text; });
    mApp.mRunProbe = RunProbe::Parse("redraw=1");
    auto frame = [&] {
        screen.MarkDirty();
        mApp.mForceRedraw = true;
        mApp.mUpdatePending = true;
        EXPECT_TRUE(mApp.DrawFrame());
    };
    frame();
    frame();
    screen.SetPicture(0xFFA06030u);
    frame();
    EXPECT_EQ(mApp.mRunProbe->mRedrawsChecked, 2) << "not the first frame, drawn whole";
    EXPECT_EQ(log.find("redraw-differs"), std::string::npos) << log;

    const uint64_t stamp = screen.mPicture.mContentStamp;
    screen.SetPicture(0xFF00FF00u);
    screen.mPicture.mContentStamp = stamp;
    frame();
    EXPECT_TRUE(mApp.mWidgetManager->mRecorder.LastFrameHeldBack());
    EXPECT_NE(log.find(FormatString("PROBE redraw-differs %d %d 10,20 shown=a06030 whole=00ff00 drawn=none\n",
                                    mApp.mDrawCount.load(), mApp.mUpdateCount)),
              std::string::npos)
        << log;
    mApp.mRunProbe->AtShutdown(mApp);
    EXPECT_NE(log.find("PROBE redraw 3 1 1 "), std::string::npos) << log;
    SetDebugSink({});
    mApp.mRunProbe.reset();
    mApp.mWidgetManager->RemoveWidget(&screen);
}

} // namespace
} // namespace Jorl
