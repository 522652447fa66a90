// Formatting runs for every debug line and text label; random draws run in
// every effect's update.
#include "engine/util/Format.h"
#include "engine/util/MersenneTwister.h"

#include <benchmark/benchmark.h>

static void BM_FormatWStringShort(benchmark::State& state)
{
    // The short case mixes a wide string, an integer and a two-decimal float.
    for (auto _ : state)
        benchmark::DoNotOptimize(Jorl::FormatWString(L"%s: %d (%0.2f)", L"Score", 12345, 3.25));
}
BENCHMARK(BM_FormatWStringShort);

static void BM_FormatStringLong(benchmark::State& state)
{
    std::string text(4096, 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(Jorl::FormatString("<%s>", text.c_str()));
    // Each result is the 4096 x's plus the two angle brackets, 4098 characters, so the byte rate
    // measures formatted output.
    state.SetBytesProcessed(int64_t(state.iterations()) * 4098);
}
BENCHMARK(BM_FormatStringLong);

static void BM_MersenneTwisterNext(benchmark::State& state)
{
    // A fixed seed gives every run the same sequence of draws.
    Jorl::MersenneTwister m(4357);
    for (auto _ : state)
        benchmark::DoNotOptimize(m.Next());
}
BENCHMARK(BM_MersenneTwisterNext);
