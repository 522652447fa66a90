/*
 * Routes all of the engine's timing through one replaceable clock. MonotonicClock wraps
 * CLOCK_MONOTONIC and is the default, and an atomic pointer holds any clock a test installs. The
 * tick count, the performance counter, the time-stamp counter and the sleeps all read
 * CurrentClock, so one installed VirtualClock drives every one of them.
 */
#include "engine/platform/system/Time.h"

#include <cerrno>
#include <ctime>
#include <thread>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace Jorl::Platform {
namespace {

class MonotonicClock : public Clock {
public:
    uint64_t NowNanoseconds() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return uint64_t(ts.tv_sec) * 1'000'000'000ull + uint64_t(ts.tv_nsec);
    }
    void SleepMilliseconds(uint32_t ms) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void SleepUntilNanoseconds(uint64_t deadline) override
    {
        timespec ts{time_t(deadline / 1'000'000'000ull), long(deadline % 1'000'000'000ull)};
        // The sleep uses an absolute deadline, so a signal interruption (EINTR) just restarts it
        // with the same target and does not lengthen it.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
    }
};

// Null means the system clock. Release on store and acquire on load let a thread that sees the
// pointer also see the clock's construction.
std::atomic<Clock*> gClock{nullptr};

} // namespace

Clock& SystemClock()
{
    static MonotonicClock clock;
    return clock;
}

Clock& CurrentClock()
{
    Clock* c = gClock.load(std::memory_order_acquire);
    return c ? *c : SystemClock();
}

void SetClock(Clock* clock) { gClock.store(clock, std::memory_order_release); }

// Nanoseconds are truncated to whole milliseconds, and the cast wraps at 2^32 ms.
uint32_t GetTickCount() { return uint32_t(CurrentClock().NowNanoseconds() / 1'000'000ull); }

uint32_t GetMultimediaTime() { return GetTickCount(); }

int64_t QueryPerformanceCounter() { return int64_t(CurrentClock().NowNanoseconds()); }

// The frequency is fixed at 1e9 because the counter above counts nanoseconds.
int64_t QueryPerformanceFrequency() { return 1'000'000'000; }

uint64_t ReadTimeStampCounter()
{
    Clock& clock = CurrentClock();
#if defined(__x86_64__) || defined(__i386__)
    // The hardware counter is read only on a real clock, because it would keep moving while a
    // virtual clock stands still.
    if (!clock.IsVirtual())
        return __rdtsc();
#endif
    return clock.NowNanoseconds();
}

void Sleep(uint32_t ms) { CurrentClock().SleepMilliseconds(ms); }

uint64_t TickDeadline(uint32_t tick, uint64_t now)
{
    // The difference is taken modulo 2^32 and then read as signed, so a wrap is handled. For
    // example, now at 4294967290 ms and tick 5 give ahead = 11. A tick 2^31 or more ahead reads as
    // negative and counts as passed. With now = 5,300,000 ns and tick 7, the deadline is (5+2)·1e6
    // = 7,000,000 ns.
    const int32_t ahead = int32_t(tick - uint32_t(now / 1'000'000ull));
    if (ahead <= 0)
        return now;
    // The tick begins at the next whole millisecond after `ahead - 1` more.
    return (now / 1'000'000ull + uint64_t(ahead)) * 1'000'000ull;
}

void SleepUntilTick(uint32_t tick)
{
    Clock& clock = CurrentClock();
    const uint64_t now = clock.NowNanoseconds();
    const uint64_t deadline = TickDeadline(tick, now);
    // A tick already reached returns without calling the clock's sleep at all.
    if (deadline > now)
        clock.SleepUntilNanoseconds(deadline);
}

} // namespace Jorl::Platform
