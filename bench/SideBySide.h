#pragma once
// One benchmark row for our routine and the field's library on the same
// work in the same run: each iteration runs both, back to back on the same
// buffers; the row's time is ours, and the counters give both rates in
// Mpixel/s and the ratio (ours / theirs, above 1 means we are faster).
// Times are the thread's CPU time, so that other work on a shared machine
// weighs on neither side.
#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace Bench {

inline double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// As SideBySide below, counting work in another unit: perRun units a run,
// rates reported as unit / scale per second under the counter name.
// Register with ->UseManualTime().
template <typename Ours, typename Theirs>
void SideBySideIn(benchmark::State& state, const char* counter, double scale, double perRun, Ours&& ours,
                  Theirs&& theirs)
{
    auto now = ThreadSeconds;
    double oursSeconds = 0, theirsSeconds = 0;
    for (auto _ : state) {
        const double t0 = now();
        ours();
        const double t1 = now();
        theirs();
        const double t2 = now();
        oursSeconds += t1 - t0;
        theirsSeconds += t2 - t1;
        state.SetIterationTime(t1 - t0);
    }
    const double runs = double(state.iterations());
    state.counters[counter] = perRun * runs / oursSeconds / scale;
    state.counters[std::string("theirs ") + counter] = perRun * runs / theirsSeconds / scale;
    state.counters["ratio"] = theirsSeconds / oursSeconds;
}

// Register with ->UseManualTime().
template <typename Ours, typename Theirs>
void SideBySide(benchmark::State& state, double pixelsPerRun, Ours&& ours, Theirs&& theirs)
{
    SideBySideIn(state, "Mpix/s", 1e6, pixelsPerRun, ours, theirs);
}

// Ours beside several others (the field's libraries, a plain copy as the
// ceiling): a rate and a ratio counter for each, named after it.
struct Other {
    const char* name;
    std::function<void()> run;
};

inline void SideBySideMany(benchmark::State& state, double pixelsPerRun, const std::function<void()>& ours,
                           const std::vector<Other>& others)
{
    double oursSeconds = 0;
    std::vector<double> seconds(others.size(), 0.0);
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        ours();
        const double t = ThreadSeconds() - t0;
        oursSeconds += t;
        for (size_t i = 0; i < others.size(); ++i) {
            const double u0 = ThreadSeconds();
            others[i].run();
            seconds[i] += ThreadSeconds() - u0;
        }
        state.SetIterationTime(t);
    }
    const double runs = double(state.iterations());
    state.counters["Mpix/s"] = pixelsPerRun * runs / oursSeconds / 1e6;
    for (size_t i = 0; i < others.size(); ++i) {
        state.counters[std::string(others[i].name) + " Mpix/s"] = pixelsPerRun * runs / seconds[i] / 1e6;
        state.counters[std::string("vs ") + others[i].name] = seconds[i] / oursSeconds;
    }
}

// Ours alone, where the field's library has nothing alike; ->UseManualTime().
template <typename Ours>
void Alone(benchmark::State& state, double pixelsPerRun, Ours&& ours)
{
    double seconds = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        ours();
        const double t = ThreadSeconds() - t0;
        seconds += t;
        state.SetIterationTime(t);
    }
    state.counters["Mpix/s"] = pixelsPerRun * double(state.iterations()) / seconds / 1e6;
}

} // namespace Bench
