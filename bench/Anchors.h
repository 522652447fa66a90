#pragma once
// Figures printed beside their anchors: a benchmark of ours and one of the
// field's own library doing the same work, both run by the same program.
// After the runs the program prints one line per comparison with the
// speed ratio (the anchor's time over ours: above 1 is faster) and the
// target it is held to. Unless told otherwise, a program with comparisons
// runs each benchmark five times in random turns, and each side's best
// processor time counts.
//
//   JORL_COMPARE("XML parse", "BM_ParseScene", "BM_ParseSceneExpat", 1.0);
#include <string>

namespace JorlBench {

int Compare(const std::string& label, const std::string& ours, const std::string& anchor, double target);

} // namespace JorlBench

#define JORL_COMPARE_JOIN2(a, b) a##b
#define JORL_COMPARE_JOIN(a, b) JORL_COMPARE_JOIN2(a, b)
#define JORL_COMPARE(label, ours, anchor, target)                                                                      \
    [[maybe_unused]] static const int JORL_COMPARE_JOIN(gComparison, __LINE__) =                                     \
        JorlBench::Compare(label, ours, anchor, target)
