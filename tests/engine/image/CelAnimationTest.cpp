/*
 * Tests of CelAnimation. Each test sets kind, frame delay, per-frame delays and frame map, then
 * calls Build with a cel count and begin and end delays. It then checks the frame count, the total
 * cycle time, and the cel that CelAtTime gives at sample times. Further tests check what Build
 * writes into the map and delays, that it refuses a cycle whose total overflows an int, that
 * copies keep every field, and that unbuilt or negative times give cel 0.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/image/CelAnimation.h"

using Jorl::CelAnimation;

namespace {

// One row of the timing table: the inputs to Build, then the frame count, the total and the (time,
// cel) pairs it must yield.
struct CelCase {
    const char* name;
    int kind;
    int frameDelay;
    std::vector<int> perFrameDelays;
    std::vector<int> frameMap;
    int frameCount, beginDelay, endDelay;
    int expectedFrameCount;
    int expectedTotal;
    std::vector<std::pair<int, int>> timeToCel;
};

// Worked example for ping-pong: 4 cels become 6 frames (0,1,2,3,2,1) of 5 each, total 30, so time
// 20 is the fifth frame, cel 2, and 35 wraps to cel 1. With an end delay, 3 cels give frames
// 0,1,2,1 lasting 5,5,5,20, total 35. For per-frame delays 0,3,-2 with frame delay 7, the
// durations are 7,3,7, total 17.
const CelCase kCases[] = {
    {"loop", CelAnimation::KIND_LOOP, 10, {}, {}, 4, 0, 0, 4, 40, {{0, 0}, {9, 0}, {10, 1}, {39, 3}, {40, 0}, {85, 0}}},
    {"ping-pong", CelAnimation::KIND_PING_PONG, 5, {}, {}, 4, 0, 0, 6, 30,
     {{0, 0}, {5, 1}, {10, 2}, {15, 3}, {20, 2}, {25, 1}, {30, 0}, {35, 1}}},
    {"once with per-frame delays", CelAnimation::KIND_ONCE, 1, {5, 10, 5}, {}, 3, 0, 0, 3, 20,
     {{0, 0}, {4, 0}, {5, 1}, {14, 1}, {15, 2}, {19, 2}, {20, 2}, {1000, 2}}},
    {"once without per-frame delays stays on the last frame", CelAnimation::KIND_ONCE, 4, {}, {}, 3, 0, 0, 3, 12,
     {{0, 0}, {4, 1}, {11, 2}, {12, 2}, {500, 2}}},
    {"begin delay", CelAnimation::KIND_LOOP, 10, {}, {}, 3, 30, 0, 3, 50,
     {{0, 0}, {29, 0}, {30, 1}, {40, 2}, {49, 2}, {50, 0}}},
    {"end delay on ping-pong lands on its last frame (cel 1)", CelAnimation::KIND_PING_PONG, 5, {}, {}, 3, 0, 20, 4,
     35, {{0, 0}, {5, 1}, {10, 2}, {15, 1}, {34, 1}, {35, 0}}},
    {"frame map of 2 for 5 cels", CelAnimation::KIND_LOOP, 10, {}, {4, 2}, 5, 0, 0, 2, 20,
     {{0, 4}, {10, 2}, {20, 4}}},
    {"once with frame map ends on the map's last entry", CelAnimation::KIND_ONCE, 10, {}, {3, 1, 7}, 8, 0, 0, 3, 30,
     {{29, 7}, {30, 7}, {99, 7}}},
    {"zero frame count and delay become 1", CelAnimation::KIND_LOOP, 0, {}, {}, 0, 0, 0, 1, 1, {{0, 0}, {7, 0}}},
    {"per-frame delays below 1 take the frame delay", CelAnimation::KIND_LOOP, 7, {0, 3, -2}, {}, 3, 0, 0, 3, 17,
     {{0, 0}, {6, 0}, {7, 1}, {10, 2}, {16, 2}, {17, 0}}},
};

} // namespace

TEST(CelAnimation, FrameTimingTable)
{
    for (const CelCase& c : kCases) {
        SCOPED_TRACE(c.name);
        CelAnimation anim;
        anim.mKind = c.kind;
        anim.mFrameDelay = c.frameDelay;
        // Delays are set by index before Build; SetFrameDelay grows the vector as needed.
        for (size_t i = 0; i < c.perFrameDelays.size(); ++i)
            anim.SetFrameDelay(int(i), c.perFrameDelays[i]);
        anim.mFrameMap = c.frameMap;
        anim.Build(c.frameCount, c.beginDelay, c.endDelay);
        EXPECT_EQ(anim.mFrameCount, c.expectedFrameCount);
        EXPECT_EQ(anim.mTotal, c.expectedTotal);
        for (auto [time, cel] : c.timeToCel)
            EXPECT_EQ(anim.CelAtTime(time), cel) << "time " << time;
    }
}

TEST(CelAnimation, BuildShapesDelaysAndMap)
{
    CelAnimation anim;
    anim.mKind = CelAnimation::KIND_PING_PONG;
    anim.mFrameMap = {9, 9}; // overwritten by ping-pong
    anim.Build(4, 0, 0);
    EXPECT_EQ(anim.mFrameMap, (std::vector<int>{0, 1, 2, 3, 2, 1}));

    CelAnimation begin;
    begin.mFrameDelay = 10;
    begin.Build(3, 30, 0);
    // The begin delay becomes the first frame's duration: 30 instead of the frame delay of 10.
    EXPECT_EQ(begin.mPerFrameDelays, (std::vector<int>{30, 10, 10}));

    CelAnimation grow;
    grow.SetFrameDelay(3, 8);
    // Lower indices are padded with 0, and the table shows such entries take the frame delay at
    // Build.
    EXPECT_EQ(grow.mPerFrameDelays, (std::vector<int>{0, 0, 0, 8}));
}

// A cycle whose delays add up past an int is refused rather than wrapped;
// one that just fits is kept.
TEST(CelAnimation, BuildRefusesACycleTooLongForAnInt)
{
    struct Case {
        const char* name;
        int frameDelay;
        std::vector<int> perFrameDelays;
        int frameCount;
        bool builds;
        int total;
    } cases[] = {
        {"product of delay and count", 1 << 30, {}, 4, false, 0},
        {"sum of per-frame delays", 1, {INT_MAX, 1}, 2, false, 0},
        {"sum of many frames", INT_MAX / 100 + 1, {0}, 100, false, 0},
        {"exactly the largest int", INT_MAX, {}, 1, true, INT_MAX},
        {"per-frame delays that fit", 1, {INT_MAX - 1, 1}, 2, true, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CelAnimation anim;
        anim.mKind = CelAnimation::KIND_LOOP;
        anim.mFrameDelay = c.frameDelay;
        for (size_t i = 0; i < c.perFrameDelays.size(); ++i)
            anim.SetFrameDelay(int(i), c.perFrameDelays[i]);
        EXPECT_EQ(anim.Build(c.frameCount, 0, 0), c.builds);
        EXPECT_EQ(anim.mTotal, c.total);
        if (c.builds) {
            // In a cycle exactly INT_MAX long, time INT_MAX-1 still falls in the last frame. For
            // example, with delays INT_MAX-1 and 1, the last frame starts at INT_MAX-1, which
            // gives cel 1.
            EXPECT_EQ(anim.CelAtTime(INT_MAX - 1), c.frameCount - 1);
        }
    }
}

TEST(CelAnimation, CopyKeepsEveryField)
{
    CelAnimation anim;
    anim.mKind = CelAnimation::KIND_LOOP;
    anim.SetFrameDelay(1, 4);
    anim.mFrameMap = {2, 0};
    anim.Build(2, 0, 0);
    CelAnimation copy(anim);
    EXPECT_EQ(copy.mKind, anim.mKind);
    EXPECT_EQ(copy.mPerFrameDelays, anim.mPerFrameDelays);
    EXPECT_EQ(copy.mFrameMap, anim.mFrameMap);
    EXPECT_EQ(copy.mTotal, anim.mTotal);
}

TEST(CelAnimation, UnbuiltOrNegativeTimeStaysOnFirstCel)
{
    CelAnimation unbuilt;
    // With no Build there are no frames, and CelAtTime falls back to cel 0.
    EXPECT_EQ(unbuilt.CelAtTime(50), 0);
    CelAnimation built;
    built.mKind = CelAnimation::KIND_LOOP;
    built.Build(4, 0, 0);
    EXPECT_EQ(built.CelAtTime(-3), 0);
}
