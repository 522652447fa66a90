// Cursors, text encoding, sleeping to a tick, threads, the huge-page heap
// and the resident memory of the platform layer.
#include "engine/platform/window/Cursors.h"
#include "engine/platform/system/HugePageHeap.h"
#include "engine/platform/system/ProcessMemory.h"
#include "engine/platform/system/Sanitizers.h"
#include "engine/platform/system/TextEncoding.h"
#include "engine/platform/system/Threads.h"
#include "engine/platform/system/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <utility>
#include <memory>
#include <vector>

namespace Jorl::Platform {
namespace {

TEST(Cursors, TypesMapToShapes)
{
    struct {
        int type;
        CursorShape shape;
    } rows[] = {{0, CursorShape::Arrow},  {1, CursorShape::Hand},  {2, CursorShape::Drag},
                {3, CursorShape::IBeam},  {10, CursorShape::Wait}, {11, CursorShape::None},
                {12, CursorShape::None},  {13, CursorShape::Arrow}, {20, CursorShape::Arrow},
                {-1, CursorShape::Arrow}};
    for (auto r : rows)
        EXPECT_EQ(CursorShapeForType(r.type), r.shape) << r.type;
}

// Renders rows of a picture back into the '#', 'o', '.' notation.
std::string Row(const MonochromeCursor& c, int y)
{
    std::string s;
    for (int x = 0; x < MonochromeCursor::kSize; ++x) {
        char p = c.PixelAt(x, y);
        s += p == 'B' ? '#' : p == 'W' ? 'o' : '.';
    }
    return s;
}

TEST(Cursors, HandAndDragPictures)
{
    const MonochromeCursor& hand = HandCursorPicture();
    EXPECT_EQ(hand.hotX, 11);
    EXPECT_EQ(hand.hotY, 4);
    EXPECT_EQ(Row(hand, 3), std::string(32, '.'));
    EXPECT_EQ(Row(hand, 4), "...........##...................");
    EXPECT_EQ(Row(hand, 8), "..........#oo#..................");
    EXPECT_EQ(Row(hand, 14), "......#oo##oooooooo#oo#.........");
    EXPECT_EQ(Row(hand, 22), "..........#oooooooooo#..........");
    EXPECT_EQ(Row(hand, 25), "...........##########...........");
    EXPECT_EQ(Row(hand, 26), std::string(32, '.'));

    const MonochromeCursor& drag = DragCursorPicture();
    EXPECT_EQ(drag.hotX, 15);
    EXPECT_EQ(drag.hotY, 10);
    EXPECT_EQ(Row(drag, 11), "...........#oo#oo#oo#oo#........");
    EXPECT_EQ(Row(drag, 12), ".......##..#oo#oo#oo#oo#........");
    EXPECT_EQ(Row(drag, 24), ".............#ooooooo#..........");
    EXPECT_EQ(Row(drag, 25), ".............#########..........");
    // The hot spot of each lies on a drawn pixel's edge, never off the picture.
    EXPECT_EQ(hand.PixelAt(11, 4), 'B');
    EXPECT_EQ(drag.PixelAt(32, 0), 'T');
}

TEST(TextEncoding, RoundTripsAndRepairs)
{
    std::wstring units = {L'A', wchar_t(0xE9), wchar_t(0x20AC), wchar_t(0xD83D), wchar_t(0xDE00)};
    std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(Utf16ToUtf8(units), utf8);
    EXPECT_EQ(Utf8ToUtf16(utf8), units);

    struct {
        std::string in;
        std::wstring out;
    } broken[] = {
        {"\xFF", {wchar_t(0xFFFD)}},
        {"a\xC3", {L'a', wchar_t(0xFFFD)}},
        {"\xC3(", {wchar_t(0xFFFD), L'('}},
        {"\xC0\xAF", {wchar_t(0xFFFD)}},          // overlong
        {"\xED\xA0\x80", {wchar_t(0xFFFD)}},      // a surrogate in UTF-8
        {"\xF4\x90\x80\x80", {wchar_t(0xFFFD)}},  // above U+10FFFF
    };
    for (const auto& b : broken)
        EXPECT_EQ(Utf8ToUtf16(b.in), b.out) << b.in.size();
    // A lone surrogate unit cannot be written as UTF-8.
    EXPECT_EQ(Utf16ToUtf8(std::wstring{wchar_t(0xDC00), L'x'}), "\xEF\xBF\xBDx");
}

// Sleeping to a tick of the millisecond clock ends at that tick's first
// nanosecond, at once for a tick that has come (wrapping included).
TEST(Time, SleepUntilTickEndsWhereTheTickBegins)
{
    VirtualClock clock(5'000'250'000ull); // tick 5000, a quarter in
    ScopedClock scope(clock);
    SleepUntilTick(5003);
    EXPECT_EQ(clock.NowNanoseconds(), 5'003'000'000ull);
    SleepUntilTick(5003);
    SleepUntilTick(4000);
    EXPECT_EQ(clock.NowNanoseconds(), 5'003'000'000ull) << "a tick that has come";
    clock.AdvanceNanoseconds(400'000);
    SleepUntilTick(5004);
    EXPECT_EQ(clock.NowNanoseconds(), 5'004'000'000ull);
}

TEST(Threads, ThreadRunsJoinsAndHasItsOwnId)
{
    std::atomic<uint32_t> workerId{0};
    {
        Thread t;
        ASSERT_TRUE(t.Start("jorl-test", [&] { workerId = CurrentThreadId(); }));
        EXPECT_TRUE(t.Joinable());
        EXPECT_NE(t.Id(), std::this_thread::get_id());
    } // joined here
    EXPECT_NE(workerId.load(), 0u);
    EXPECT_NE(workerId.load(), CurrentThreadId());

    // Starting a new thread waits for the old one first.
    std::atomic<int> runs{0};
    Thread t;
    ASSERT_TRUE(t.Start("first", [&] { ++runs; }));
    ASSERT_TRUE(t.Start("second", [&] { ++runs; }));
    t.Join();
    EXPECT_EQ(runs.load(), 2);
    EXPECT_FALSE(t.Joinable());

    // Going back to normal priority is always allowed; raising may not be.
    EXPECT_TRUE(SetCurrentThreadPriority(ThreadPriority::Normal));
    SetCurrentThreadPriority(ThreadPriority::AboveNormal);
    EXPECT_TRUE(SetCurrentThreadPriority(ThreadPriority::Normal));
}

// A system at its limit gives no thread: the start says so, the body has
// not run, and the holder holds nothing to join; a thread it held before
// has been joined all the same.
TEST(Threads, AStartTheSystemRefusesAnswersFalseAndRunsNothing)
{
    std::atomic<int> runs{0};
    Thread t;
    ASSERT_TRUE(t.Start("before", [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++runs;
    }));
    SetThreadStartsRefusedForTests(true);
    const bool started = t.Start("refused", [&] { runs += 10; });
    SetThreadStartsRefusedForTests(false);
    EXPECT_FALSE(started);
    EXPECT_FALSE(t.Joinable());
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(t.Start("after", [&] { ++runs; }));
    t.Join();
    EXPECT_EQ(runs.load(), 2);
}

// The heap asks for huge pages only where the kernel hands them out on
// request; under "always" it has them already, under "never" asking is vain.
TEST(HugePageHeap, AsksOnlyWhereTheKernelGivesOnRequest)
{
    struct {
        const char* mode;
        bool ask;
    } rows[] = {{"always [madvise] never\n", true}, {"[always] madvise never\n", false},
                {"always madvise [never]\n", false}, {"", false}, {"madvise", false}};
    for (const auto& r : rows)
        EXPECT_EQ(HugePagesOnRequest(r.mode), r.ask) << r.mode;
}

// The reach the heap grows by: 512 MB with room to spare, a quarter of
// the room the tightest limit leaves, in whole huge pages, none below 32 MB.
TEST(HugePageHeap, TheReachKeepsToAQuarterOfTheTightestLimitsRoom)
{
    constexpr uint64_t MB = uint64_t(1) << 20;
    constexpr uint64_t none = UINT64_MAX;
    struct {
        MemoryRoom room;
        uint64_t reach;
    } rows[] = {
        {{none, none, none}, 512 * MB},
        {{4096 * MB, none, none}, 512 * MB},
        // 580 MB of address space with 150 MB used: no more than the game
        // leaves itself without huge pages plus a quarter of the rest.
        {{430 * MB, none, none}, 106 * MB},
        {{none, 1000 * MB, 600 * MB}, 150 * MB},
        {{none, 130 * MB, none}, 32 * MB},
        {{none, none, 127 * MB}, 0},
        {{0, none, none}, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(HeapReach(r.room), r.reach)
            << r.room.addressSpace / MB << " / " << r.room.data / MB << " / " << r.room.commit / MB;
    // This process: a limit of its address space shows as room under it.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    if (saved.rlim_cur == RLIM_INFINITY) {
        EXPECT_EQ(CurrentMemoryRoom().addressSpace, none);
    }
}

long ResidentKilobytes() { return long(GetResidentMemory().mBytes / 1024); }

// What the program frees goes back to the system: blocks of 64 KB filled
// and freed (each a fourth one kept, so what is free lies between blocks in
// use and not only at the heap's top), with the heap prepared as the game
// prepares it and as the C library leaves it. Below the step nothing is
// given back. Each case runs in a process of its own: the heap's settings
// last as long as the process.
TEST(HugePageHeapDeathTest, WhatTheProgramFreesGoesBackToTheSystem)
{
    if (Jorl::Platform::kSanitizedBuild)
        GTEST_SKIP() << "the sanitizers' allocator holds freed memory in quarantine, beside the C library's heap";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool prepared : {true, false}) {
        SCOPED_TRACE(prepared ? "prepared" : "as the C library sets it up");
        EXPECT_EXIT(
            {
                if (prepared)
                    PrepareHugePageHeap();
                std::vector<char*> blocks;
                for (int i = 0; i < 4096; ++i) {
                    blocks.push_back(static_cast<char*>(std::malloc(64 << 10)));
                    std::memset(blocks.back(), 1, 64 << 10);
                }
                const long full = ResidentKilobytes();
                // As the main loop looks from time to time: first with
                // everything in use, then after 6 MB freed (below the step:
                // all stays), then after the rest.
                ReturnFreedHeapMemory();
                for (int i = 0; i < 128; ++i)
                    if (i % 4 != 3)
                        std::free(std::exchange(blocks[size_t(i)], nullptr));
                ReturnFreedHeapMemory();
                const long small = ResidentKilobytes();
                for (char*& block : blocks)
                    if ((&block - blocks.data()) % 4 != 3)
                        std::free(std::exchange(block, nullptr));
                ReturnFreedHeapMemory();
                const long after = ResidentKilobytes();
                std::fprintf(stderr, "resident: %ld kB full, %ld kB after 6 MB freed, %ld kB after 192 MB\n", full,
                             small, after);
                std::exit(full - small < 4 * 1024 && full - after > 150 * 1024 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// Memory the process writes becomes resident and counts toward the peak,
// in bytes.
TEST(ResidentMemory, CountsWhatTheProcessTouches)
{
    const ResidentMemory before = GetResidentMemory();
    ASSERT_GT(before.mBytes, 0);
    ASSERT_GE(before.mPeakBytes, before.mBytes);
    constexpr size_t kTouched = size_t(64) << 20;
    std::unique_ptr<char[]> block(new char[kTouched]);
    // Written through a pointer the optimiser cannot follow: an optimised
    // build would otherwise leave out the block and its writes.
    char* volatile touched = block.get();
    std::memset(touched, 1, kTouched);
    const ResidentMemory after = GetResidentMemory();
    EXPECT_GE(after.mBytes, before.mBytes + int64_t(kTouched / 2));
    EXPECT_GE(after.mPeakBytes, after.mBytes);
    EXPECT_EQ(block[kTouched - 1], 1);
}

} // namespace
} // namespace Jorl::Platform
