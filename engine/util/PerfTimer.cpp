/*
 * Times intervals with the platform performance counter and measures the time-stamp counter's
 * speed once, caching it for later callers.
 */
#include "engine/util/PerfTimer.h"

#include "engine/platform/system/Time.h"

namespace Jorl {
namespace {
// Zero means not yet measured; GetCpuSpeed stores at least 1.
int64_t gCpuSpeed = 0;
} // namespace

void PerfTimer::Start()
{
    mRunning = true;
    mStart = Platform::QueryPerformanceCounter();
}

void PerfTimer::Stop()
{
    if (!mRunning)
        return;
    CalcDuration();
    mRunning = false;
}

double PerfTimer::GetDuration()
{
    if (mRunning)
        CalcDuration();
    return mDuration;
}

void PerfTimer::CalcDuration()
{
    // Ticks times 1000 over ticks per second give milliseconds: 2500 ticks at 1,000,000 per second
    // are 2.5 ms.
    int64_t elapsed = (Platform::QueryPerformanceCounter() - mStart) * 1000;
    mDuration = double(elapsed) / double(Platform::QueryPerformanceFrequency());
}

int64_t CalcCpuSpeed()
{
    int64_t frequency = Platform::QueryPerformanceFrequency();
    if (frequency <= 0)
        return 0;
    // On a virtual clock the time-stamp counter counts nanoseconds and the
    // counter below would never move: nothing to measure.
    if (Platform::CurrentClock().IsVirtual())
        return 1'000'000'000;
    // Spins for a hundredth of a second of counter time and scales the time-stamp ticks seen by
    // 100; 30,000,000 ticks give 3,000,000,000 per second.
    int64_t target = Platform::QueryPerformanceCounter() + frequency / 100;
    uint64_t begin = Platform::ReadTimeStampCounter();
    while (Platform::QueryPerformanceCounter() < target) {
    }
    uint64_t end = Platform::ReadTimeStampCounter();
    return int64_t(end - begin) * 100;
}

int64_t GetCpuSpeed()
{
    if (gCpuSpeed <= 0) {
        gCpuSpeed = CalcCpuSpeed();
        if (gCpuSpeed <= 0)
            gCpuSpeed = 1;
    }
    return gCpuSpeed;
}

} // namespace Jorl
