#pragma once
#include <cstdint>

namespace Jorl {

// Interval timing in milliseconds on the platform's performance counter.
class PerfTimer {
public:
    void Start();
    void Stop();
    double GetDuration();
    bool IsRunning() const { return mRunning; }

private:
    void CalcDuration();

    int64_t mStart = 0;
    double mDuration = 0;
    bool mRunning = false;
};

// Time-stamp counter ticks per second, measured once per process.
int64_t GetCpuSpeed();
int64_t CalcCpuSpeed();

} // namespace Jorl
