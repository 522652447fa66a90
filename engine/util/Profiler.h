#pragma once
// A developer-only profiler switched by a debug key: the time between start
// and stop in time-stamp ticks, with per-section figures from queued events.
#include <cstdint>
#include <string>

namespace Jorl {

struct ProfilerEvent {
    const char* mName;
    uint64_t mStamp;
    bool mBegin;
};

bool ProfilerIsEnabled();
void ProfilerStart(bool keepDisabled);
void ProfilerStop();
std::string ProfilerGetResults();
void ProfilerFlushEvents();
// Queues a section begin or end; accounted when the profiler flushes.
void ProfilerAddEvent(const char* name, bool begin);
// Raises (leave false) or lowers (leave true) the exclusion count.
bool ProfilerExclude(bool leave);
int ProfilerExclusionCount();

} // namespace Jorl
