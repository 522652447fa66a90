// The benchmarks' main: runs them as Google Benchmark's own main does, then
// prints the comparisons registered with JORL_COMPARE.
#include "bench/Anchors.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace JorlBench {

struct Comparison {
    std::string label, ours, anchor;
    double target;
};

std::vector<Comparison>& Comparisons()
{
    static std::vector<Comparison> list;
    return list;
}

namespace {

// The console's report, keeping each benchmark's best time per iteration.
class KeepingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            // Processor time: steadier than the wall clock on a busy machine,
            // and every compared benchmark runs on one thread.
            const double seconds = run.cpu_accumulated_time / double(run.iterations);
            auto [it, added] = mBest.emplace(run.benchmark_name(), seconds);
            if (!added)
                it->second = std::min(it->second, seconds);
        }
    }
    const double* Best(const std::string& name) const
    {
        auto it = mBest.find(name);
        return it == mBest.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, double> mBest;
};

void PrintComparisons(const KeepingReporter& reporter)
{
    if (Comparisons().empty())
        return;
    std::printf("\n%-44s %12s %12s %8s %8s\n", "Figure beside its anchor", "ours", "anchor", "ratio", "target");
    for (const Comparison& c : Comparisons()) {
        const double* ours = reporter.Best(c.ours);
        const double* anchor = reporter.Best(c.anchor);
        if (!ours || !anchor) {
            std::printf("%-44s (not run: %s or %s filtered out)\n", c.label.c_str(), c.ours.c_str(),
                        c.anchor.c_str());
            continue;
        }
        const double ratio = *anchor / *ours;
        std::printf("%-44s %9.3f ms %9.3f ms %7.2fx %7.2fx %s\n", c.label.c_str(), *ours * 1e3, *anchor * 1e3, ratio,
                    c.target, ratio >= c.target ? "met" : "BELOW");
    }
}

} // namespace

int Compare(const std::string& label, const std::string& ours, const std::string& anchor, double target)
{
    Comparisons().push_back({label, ours, anchor, target});
    return int(Comparisons().size());
}

} // namespace JorlBench

int main(int argc, char** argv)
{
    // A figure and its anchor are run in turns, several times each, so that
    // a busy machine weighs on both alike; each side's best run counts.
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i)
        repetitionsGiven = repetitionsGiven || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!JorlBench::Comparisons().empty() && !repetitionsGiven) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    args.push_back(nullptr);
    argc = int(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    JorlBench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    JorlBench::PrintComparisons(reporter);
    return 0;
}
