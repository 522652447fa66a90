/*
 * Collects begin and end events in a queue and accounts them per section at flush time, keeping
 * the time spent accounting as overhead that ProfilerStop takes off the total. Sections stay in
 * tick units until ProfilerStop converts them to milliseconds with GetCpuSpeed; ProfilerGetResults
 * formats what Stop left.
 */
#include "engine/util/Profiler.h"

#include "engine/platform/system/Time.h"
#include "engine/util/PerfTimer.h"

#include <cstdio>
#include <map>
#include <strings.h>
#include <vector>

namespace Jorl {
namespace {

struct ProfilerSection {
    std::string mName;
    int mCalls = 0;
    int mDepth = 0;
    uint64_t mStartStamp = 0;
    uint64_t mTotalTicks = 0;
    double mTotalMs = 0;
    double mLongest = 0;
};

// Sections are keyed without regard to case, so "Draw" and "draw" share one entry, named as first
// seen.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

struct ProfilerState {
    bool mEnabled = false;
    uint64_t mStartStamp = 0;
    uint64_t mOverhead = 0;
    double mTotal = 0;
    std::vector<ProfilerEvent> mQueue;
    std::map<std::string, ProfilerSection, NoCaseLess> mSections;
    int mExclusion = 0;
};

ProfilerState& State()
{
    static ProfilerState state;
    return state;
}

void Account(ProfilerState& st, const ProfilerEvent& e)
{
    if (e.mBegin) {
        ProfilerSection& s = st.mSections[e.mName];
        if (s.mName.empty())
            s.mName = e.mName;
        ++s.mCalls;
        // Only the outermost begin of a nested or recursive section stamps the start, so its time
        // is counted once.
        if (++s.mDepth == 1)
            s.mStartStamp = e.mStamp;
        return;
    }
    auto it = st.mSections.find(e.mName);
    // An end for a section never begun is dropped.
    if (it == st.mSections.end())
        return;
    ProfilerSection& s = it->second;
    if (--s.mDepth > 0)
        return;
    uint64_t interval = e.mStamp - s.mStartStamp;
    s.mTotalTicks += interval;
    if (double(interval) > s.mLongest)
        s.mLongest = double(interval);
}

} // namespace

bool ProfilerIsEnabled() { return State().mEnabled; }

void ProfilerStart(bool keepDisabled)
{
    ProfilerState& st = State();
    st.mSections.clear();
    st.mQueue.clear();
    st.mOverhead = 0;
    // With keepDisabled the enabled flag keeps whatever value it had.
    if (!keepDisabled)
        st.mEnabled = true;
    st.mStartStamp = Platform::ReadTimeStampCounter();
}

void ProfilerAddEvent(const char* name, bool begin)
{
    // Only the name pointer is queued; it has to stay valid until the next flush.
    State().mQueue.push_back({name, Platform::ReadTimeStampCounter(), begin});
}

void ProfilerFlushEvents()
{
    ProfilerState& st = State();
    uint64_t begin = Platform::ReadTimeStampCounter();
    for (const ProfilerEvent& e : st.mQueue)
        Account(st, e);
    st.mQueue.clear();
    st.mOverhead += Platform::ReadTimeStampCounter() - begin;
}

void ProfilerStop()
{
    ProfilerState& st = State();
    uint64_t stop = Platform::ReadTimeStampCounter();
    ProfilerFlushEvents();
    st.mEnabled = false;
    double speed = double(GetCpuSpeed());
    // Ticks times 1000 over ticks per second are milliseconds: 4,000,000 ticks at 2,000,000,000
    // per second are 2 ms.
    st.mTotal = double(int64_t(stop - st.mStartStamp - st.mOverhead)) * 1000.0 / speed;
    for (auto& [name, s] : st.mSections) {
        s.mTotalMs = double(s.mTotalTicks) * 1000.0 / speed;
        s.mLongest = s.mLongest * 1000.0 / speed;
    }
}

std::string ProfilerGetResults()
{
    ProfilerState& st = State();
    char line[512];
    std::snprintf(line, sizeof line, "Total Time: %.2f\n", st.mTotal);
    std::string out = line;
    for (const auto& [name, s] : st.mSections) {
        double share = st.mTotal != 0 ? s.mTotalMs / st.mTotal * 100.0 : 0.0;
        double average = s.mCalls != 0 ? s.mTotalMs / s.mCalls : 0.0;
        // '%%' prints the percent sign before the share, as in "Draw (10 calls, %25.00 time): 5.00
        // (0.50 avg, 1.20 longest)".
        std::snprintf(line, sizeof line, "%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n",
                      s.mName.c_str(), s.mCalls, share, s.mTotalMs, average, s.mLongest);
        out += line;
    }
    return out;
}

bool ProfilerExclude(bool leave)
{
    int& count = State().mExclusion;
    if (!leave)
        ++count;
    else if (count > 0)
        --count;
    // Returns its argument unchanged; the count never falls below zero.
    return leave;
}

int ProfilerExclusionCount() { return State().mExclusion; }

} // namespace Jorl
