// Cursors, text encoding, sleeping to a tick, threads, the huge-page heap
// and the resident memory of the platform layer.
#include "engine/platform/window/Cursors.h"
#include "engine/platform/system/HugePageHeap.h"
#include "engine/platform/system/ProcessMemory.h"
#include "engine/platform/system/TextEncoding.h"
#include "engine/platform/system/Threads.h"
#include "engine/platform/system/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>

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
        Thread t("jorl-test", [&] { workerId = CurrentThreadId(); });
        EXPECT_TRUE(t.Joinable());
    } // joined here
    EXPECT_NE(workerId.load(), 0u);
    EXPECT_NE(workerId.load(), CurrentThreadId());

    // Assigning a new thread waits for the old one first.
    std::atomic<int> runs{0};
    Thread t("first", [&] { ++runs; });
    t = Thread("second", [&] { ++runs; });
    t.Join();
    EXPECT_EQ(runs.load(), 2);
    EXPECT_FALSE(t.Joinable());

    // Going back to normal priority is always allowed; raising may not be.
    EXPECT_TRUE(SetCurrentThreadPriority(ThreadPriority::Normal));
    SetCurrentThreadPriority(ThreadPriority::AboveNormal);
    EXPECT_TRUE(SetCurrentThreadPriority(ThreadPriority::Normal));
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

// Memory the process writes becomes resident and counts toward the peak,
// in bytes.
TEST(ResidentMemory, CountsWhatTheProcessTouches)
{
    const ResidentMemory before = GetResidentMemory();
    ASSERT_GT(before.mBytes, 0);
    ASSERT_GE(before.mPeakBytes, before.mBytes);
    constexpr size_t kTouched = size_t(64) << 20;
    std::unique_ptr<char[]> block(new char[kTouched]);
    std::memset(block.get(), 1, kTouched);
    const ResidentMemory after = GetResidentMemory();
    EXPECT_GE(after.mBytes, before.mBytes + int64_t(kTouched / 2));
    EXPECT_GE(after.mPeakBytes, after.mBytes);
    EXPECT_EQ(block[kTouched - 1], 1);
}

} // namespace
} // namespace Jorl::Platform
